// Arbitrary bytes as an Imagine object file; the input's length picks whether
// materials and the environment are taken. None of the reader's blocks may
// outlive the load, and only the documented codes may come back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filters/imagine/imagine_reader.h"
#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "materials/standard_material.h"
#include "platform/os/memory.h"
#include "scene/settings/preferences_record.h"

using namespace vorlan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = RegisterSceneFuzzTypes() && RegisterStandardMaterialType();
  (void)registered;
  const std::string& path = FuzzInputPath("input.iob");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  {
    Document document;
    FuzzLoad(&LoadImagine, path, &settings, &document, (size & 1) ? 0 : 1, ((size >> 1) & 1) ? 0 : 1);
  }
  AbortIfBlocksLeft({7550, 7551, 7552});
  return 0;
}
