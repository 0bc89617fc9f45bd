// Arbitrary bytes as a 3D Studio file, loaded whole so that the public sample
// files seed it as they are; the input's length picks whether texture names
// are adapted and whether the load merges. Only the documented codes may come
// back, and none of the reader's blocks may outlive the load.
#include <cstdint>
#include <string>

#include "animation/animation_types.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "materials/standard_material.h"
#include "objects/tracks/camera_light_tracks.h"
#include "scene/settings/preferences_record.h"

using namespace vorlan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The keyframer section makes position, rotation, scale, light and align tracks.
  static const int registered = (RegisterSceneFuzzTypes(), RegisterStandardMaterialType(), RegisterAnimationTypes(),
                                 RegisterCameraLightTracks(), 1);
  (void)registered;
  const std::string& path = FuzzInputPath("input.3ds");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  settings.studio3ds.adaptTextures = int32_t(size & 1);
  {
    Document document;
    FileContext context = FuzzContext(&document, path, &settings);
    context.loadMaterials = 1;
    context.loadEnvironment = int32_t((size >> 1) & 1);
    AbortUnlessDocumented(LoadStudio3ds(&context), {FILE_RESULT_READ, FILE_RESULT_STRUCTURE, FILE_RESULT_MEMORY});
  }
  AbortIfBlocksLeft({97530, 97531, 234, 124578});
  return 0;
}
