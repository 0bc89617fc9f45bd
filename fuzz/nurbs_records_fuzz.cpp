// Arbitrary bytes as the record of an Extrude or Lathe NURBS: the first byte
// picks the type, the spline child's closing and the display mode, the second
// is the level; the rest is the stream the record reads. The generator then
// makes its polygon form and draws itself both ways, and what was read is
// written again.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/object_types.h"
#include "scene/data_tag_types.h"
#include "scene/display_info.h"
#include "scene/document.h"
#include "scene/element_factories.h"
#include "scene/file_stream_test_support.h"
#include "silent_view.h"

namespace {

using namespace vorlan;

// Large counts are legal, but a form of millions of points would only slow the
// search down: they are folded below 256 (a lathe squares them), negative ones kept.
void Fold(int32_t* count) {
  if (*count > 256) *count %= 256;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterPolygonTypes();
    RegisterSplineTypes();
    return RegisterObjectTypes() == 1;
  }();
  if (!registered || size < 2) return 0;
  const int32_t type = data[0] & 1 ? OBJECT_LATHE_NURBS : OBJECT_EXTRUDE_NURBS;
  const int32_t level = int32_t(int8_t(data[1]));
  const std::string& input = FuzzInputPath("nurbs.bin");
  if (!WriteFuzzInput(input, data + 2, size - 2)) return 0;

  Document document;
  SceneObject* generator = AllocObject(type);
  if (!generator) return 0;
  document.InsertObject(generator, nullptr, nullptr, 0);
  document.SetActiveObject(generator);
  WithFileStream(input, 0, int32_t(size - 2), [&](DataStream* s) { generator->ReadData(s, level, nullptr); });
  WithFileStream(FuzzInputPath("nurbs.bin") + ".out", 1, 0,
                 [&](DataStream* s) { generator->WriteData(s, nullptr); });

  SplineObject* spline = CreateSplineObject("Profile", 4);
  if (!spline) return 0;
  const Vector points[4] = {Vector(10, 0, 0), Vector(40, 30, 5), Vector(20, 60, -5), Vector(0, 90, 0)};
  for (int32_t i = 0; i < 4; ++i) spline->GetPoints()[i] = points[i];
  spline->data.closed = (data[0] >> 1) & 1;
  spline->data.type = (data[0] >> 2) & 3;
  spline->Update();
  document.InsertObject(spline, generator, nullptr, 0);

  auto* nurbs = static_cast<NurbsGenerator*>(generator);
  NURBSInfo& info = nurbs->GetNurbsInfo();
  for (int32_t* count : {&info.sub_iso, &info.sub_shad, &info.sub_ray}) Fold(count);
  for (int32_t subdivisions : {0, info.sub_shad, -3}) {
    if (SceneObject* form = generator->MakePolygonObject(generator, subdivisions, nullptr)) form->Delete(1);
  }
  SilentView view;
  DisplayInfo display;
  display.display = (data[0] >> 4) % 6;
  document.SetToolMode((data[0] >> 4) & 8 ? 5 : 0);
  for (int32_t iso : {1, 0}) {
    info.show_iso = iso;
    generator->Draw(&view, generator, &display, Matrix(), nullptr, nullptr);
  }
  return 0;
}
