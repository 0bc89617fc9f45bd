// Arbitrary bytes as a DXF drawing, recognised and read with the options the
// first byte picks (connect mode, frozen layers, materials, a damaged factor or
// circle count, 2D elements, triangulation). fuzz/corpus/dxf holds a seed of
// each entity kind the builders take.
#include <cstdint>
#include <string>

#include "filters/dxf/dxf_reader.h"
#include "fuzz_file_support.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"

namespace {

using namespace vorlan;

int Register() {
  RegisterDataTagTypes();
  RegisterDocumentTagTypes();
  RegisterPolygonTypes();
  RegisterSplineTypes();
  RegisterStandardMaterialType();
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = Register();
  (void)registered;
  if (size < 1) return 0;
  RecognizeDxf("input.dxf", data + 1, int32_t(size - 1), 0);
  const std::string& path = FuzzInputPath("input.dxf");
  if (!WriteFuzzInput(path, data + 1, size - 1)) return 0;
  FilterSettings settings;
  settings.dxf.connectMode = data[0] % 3;
  settings.dxf.frozenLayers = (data[0] >> 2) & 1;
  if (data[0] & 16) settings.dxf.circles = 0;
  if (data[0] & 32) settings.dxf.factor = 0.0f;
  settings.dxf.elements2D = (data[0] >> 6) & 1;
  settings.dxf.triangulate = (data[0] >> 7) & 1;
  Document document;
  FileContext context;
  context.loadObjects = 1;
  context.loadMaterials = (data[0] >> 3) & 1;
  context.settings = &settings;
  context.document = &document;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  LoadDxf(&context);
  return 0;
}
