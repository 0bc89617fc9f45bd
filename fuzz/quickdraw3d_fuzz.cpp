// Arbitrary bytes as a QuickDraw 3D metafile in any of its three forms. None
// of the reader's blocks may outlive the load, and only the documented codes
// may come back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filters/quickdraw3d/quickdraw3d_reader.h"
#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "materials/standard_material.h"
#include "platform/os/memory.h"
#include "scene/settings/preferences_record.h"

using namespace vorlan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = RegisterSceneFuzzTypes() + RegisterStandardMaterialType();
  (void)registered;
  const std::string& path = FuzzInputPath("input.3dm");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  // Few segments keep the patches and round shapes small.
  settings.quickDraw3D.nurbs = 3;
  settings.quickDraw3D.spheres = 6;
  settings.quickDraw3D.conesCylinders = 6;
  {
    Document document;
    FuzzLoad(&LoadQuickDraw3D, path, &settings, &document);
  }
  AbortIfBlocksLeft({7504, 6100, 6101, 6102, 6103, 452, 5425, 2343});
  return 0;
}
