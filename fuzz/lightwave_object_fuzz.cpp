// Arbitrary bytes as a LightWave object file; the input's length picks the
// textures and normals options. None of the reader's blocks may outlive the
// load, and only the documented codes may come back.
#include <cstdint>
#include <string>

#include "animation/animation_types.h"
#include "filters/lightwave/lightwave_object_reader.h"
#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "materials/standard_material.h"
#include "scene/settings/preferences_record.h"

using namespace vorlan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = (RegisterSceneFuzzTypes(), RegisterStandardMaterialType(), RegisterAnimationTypes(), 1);
  (void)registered;
  const std::string& path = FuzzInputPath("input.lwo");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  settings.lightwave.textures = int32_t(size & 1);
  settings.lightwave.alignNormals = int32_t((size >> 1) & 1);
  {
    Document document;
    FuzzLoad(&LoadLightwaveObject, path, &settings, &document, 1);
  }
  AbortIfBlocksLeft({620100, 620101, 620102, 620103});
  return 0;
}
