// Arbitrary bytes as a previous-generation document; the input's length picks
// whether materials and the view and render settings are taken. Only the
// documented codes may come back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "animation/animation_types.h"
#include "filters/legacy/legacy_document_reader.h"
#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "materials/standard_material.h"
#include "objects/tracks/camera_light_tracks.h"
#include "scene/settings/preferences_record.h"

using namespace vorlan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = RegisterSceneFuzzTypes() && RegisterStandardMaterialType() &&
                                RegisterAnimationTypes() && RegisterCameraLightTracks();
  (void)registered;
  const std::string& path = FuzzInputPath("input.vez");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  Document document;
  document.CreateDefaultCamera();
  // A file of at most 12 bytes answers 1: nothing to read.
  if (size > 12) FuzzLoad(&LoadLegacyDocument, path, &settings, &document, (size & 1) ? 0 : 1, ((size >> 1) & 1) ? 0 : 1);
  return 0;
}
