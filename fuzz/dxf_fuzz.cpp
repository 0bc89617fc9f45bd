// Arbitrary bytes as a DXF drawing, recognised and read with the options the
// first byte picks (connect mode, frozen layers, materials, a damaged factor or
// circle count, 2D elements, triangulation). fuzz/corpus/dxf holds a seed of
// each entity kind the builders take.
#include <cstdint>
#include <string>

#include "filters/dxf/dxf_reader.h"
#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "materials/standard_material.h"
#include "scene/settings/preferences_record.h"

using namespace vorlan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = (RegisterSceneFuzzTypes(), RegisterStandardMaterialType(), 1);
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
  FileContext context = FuzzContext(&document, path, &settings);
  context.loadMaterials = (data[0] >> 3) & 1;
  LoadDxf(&context);
  return 0;
}
