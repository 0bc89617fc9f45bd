// Arbitrary text as a LightWave scene beside a small object file it may name
// ("a.lwo"); missing objects are answered "no" (no messages). None of the
// reader's blocks may outlive the load.
#include <cstdint>
#include <string>

#include "animation/animation_types.h"
#include "filters/lightwave/lightwave_scene_reader.h"
#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "materials/standard_material.h"
#include "objects/tracks/camera_light_tracks.h"
#include "scene/settings/preferences_record.h"

namespace {

using namespace vorlan;

// FORM, LWOB, a triangle of three points.
const uint8_t kTriangle[] = {'F', 'O', 'R', 'M', 0, 0, 0, 66, 'L', 'W', 'O', 'B', 'P', 'N', 'T', 'S', 0, 0, 0, 36,
                             0,   0,   0,   0,   0, 0, 0, 0,  0,   0,   0,   0,   0x3F, 0x80, 0, 0, 0, 0, 0, 0,
                             0,   0,   0,   0,   0, 0, 0, 0,  0x3F, 0x80, 0,  0,   0,   0,   0, 0, 'P', 'O', 'L', 'S',
                             0,   0,   0,   10,  0, 3, 0, 0,  0,   1,   0,   2,   0,   1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = (RegisterSceneFuzzTypes(), RegisterStandardMaterialType(), RegisterAnimationTypes(),
                                 RegisterCameraLightTracks(), 1);
  (void)registered;
  const std::string& path = FuzzInputPath("input.lws");
  static const bool objectWritten = WriteFuzzInput(FuzzFolder() + "/a.lwo", kTriangle, sizeof kTriangle);
  (void)objectWritten;
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  settings.lightwave.lights = int32_t(size & 1);
  {
    Document document;
    FuzzLoad(&LoadLightwaveScene, path, &settings, &document, 1);
  }
  AbortIfBlocksLeft({620100, 620101, 620102, 620103, 620201, 620202, 620203});
  return 0;
}
