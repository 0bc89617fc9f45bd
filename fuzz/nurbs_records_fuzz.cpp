// Arbitrary bytes as the record of a NURBS generator: the first byte picks the
// spline children's closing and type, the display and tool modes, the second
// is the level, the third the generator type (and a sweep's rail); the rest is the stream the
// record reads. The generator then makes its polygon form and draws itself
// both ways, and what was read is written again.
#include <cstdint>
#include <iterator>
#include <string>

#include "fuzz_file_support.h"
#include "fuzz_records.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/nurbs/loft_object.h"
#include "objects/nurbs/sweep_object.h"
#include "objects/object_types.h"
#include "scene/tags/data_tag_types.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_stream_test_support.h"
#include "scene/tags/tag.h"
#include "silent_view.h"

namespace {

using namespace vorlan;

constexpr int32_t kTypes[] = {OBJECT_EXTRUDE_NURBS, OBJECT_LATHE_NURBS, OBJECT_LOFT_NURBS, OBJECT_SWEEP_NURBS,
                              OBJECT_BEZIER_NURBS};
// Larger Bezier grids get a few control points only, which draw nothing.
constexpr int64_t kLargestGrid = 4096;

// Large counts are legal, but a form of millions of points would only slow the
// search down: they are folded below 256 (a lathe squares them), negative ones kept.
void Fold(int32_t* count) {
  if (*count > 256) *count %= 256;
}

// A Bezier surface's isoparm curves take 10 (n + m) points each, so a grid of
// 3 x 1280 with 255 curves would draw 3 million points (seconds here): legal,
// but the curves are cut to keep one input quick.
constexpr int64_t kMostIsoparmPoints = 200000;

void BoundIsoparms(BezierInfo& bezier) {
  const int64_t perCurve = 10 * (int64_t(bezier.n) + bezier.m);
  // Compared by division: the counts may be any 32-bit values, negative too.
  if (perCurve > 0 && int64_t(bezier.nurbs.sub_iso) + 1 > kMostIsoparmPoints / perCurve) {
    bezier.nurbs.sub_iso = int32_t(kMostIsoparmPoints / perCurve);
  }
}

// A 4-point spline child, shifted so that lofts and sweeps get distinct curves.
void AddSpline(Document* document, SceneObject* generator, uint8_t flags, float shift) {
  SplineObject* spline = CreateSplineObject("Profile", 4);
  if (!spline) return;
  const Vector points[4] = {Vector(10, 0, 0), Vector(40, 30, 5), Vector(20, 60, -5), Vector(0, 90, 0)};
  for (int32_t i = 0; i < 4; ++i) {
    spline->GetPoints()[i] = Vector(points[i].x + shift, points[i].y, points[i].z + 2 * shift);
  }
  spline->data.closed = (flags >> 1) & 1;
  spline->data.type = (flags >> 2) & 3;
  spline->Update();
  SceneObject* last = generator->GetDown();
  while (last && last->GetNext()) last = last->GetNext();
  document->InsertObject(spline, generator, last, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterPolygonTypes();
    RegisterSplineTypes();
    return RegisterObjectTypes() == 1;
  }();
  if (!registered || size < 3) return 0;
  const int32_t level = int32_t(int8_t(data[1]));
  const int32_t type = kTypes[data[2] % std::size(kTypes)];
  const std::string& input = FuzzInputPath("nurbs.bin");
  if (!WriteFuzzInput(input, data + 3, size - 3)) return 0;

  Document document;
  SceneObject* generator = ReadFuzzObject(&document, type, input, size - 3, level);
  if (!generator) return 0;
  WithFileStream(FuzzInputPath("nurbs.bin") + ".out", 1, 0,
                 [&](DataStream* s) { generator->WriteData(s, nullptr); });

  if (type == OBJECT_BEZIER_NURBS) {
    auto* bezier = static_cast<BezierObject*>(generator);
    const int64_t grid = int64_t(bezier->data.n) * bezier->data.m;
    if (grid > kLargestGrid || !bezier->BuildGrid()) bezier->MakeTag(TAG_POINT, 9, nullptr);
  } else {
    // Sweeps with or without a rail.
    const int32_t more = (data[2] / std::size(kTypes)) & 1;
    const int32_t children = type == OBJECT_SWEEP_NURBS ? 2 + more : type == OBJECT_LOFT_NURBS ? 2 : 1;
    for (int32_t k = 0; k < children; ++k) AddSpline(&document, generator, data[0], 25.0f * k);
  }

  auto* nurbs = static_cast<NurbsGenerator*>(generator);
  NURBSInfo& info = nurbs->GetNurbsInfo();
  for (int32_t* count : {&info.sub_iso, &info.sub_shad, &info.sub_ray}) Fold(count);
  if (type == OBJECT_BEZIER_NURBS) BoundIsoparms(static_cast<BezierObject*>(generator)->data);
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
