// Arbitrary bytes as an elevation model: the input's first byte picks the header
// form (the magic is put in front) or the text form. None of the reader's blocks
// may outlive the load, and only the documented codes may come back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filters/dem/dem_reader.h"
#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "platform/os/memory.h"
#include "scene/settings/preferences_record.h"

using namespace vorlan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = RegisterSceneFuzzTypes();
  (void)registered;
  if (size < 1) return 0;
  std::vector<uint8_t> bytes;
  if (data[0] & 1) {
    static const char magic[32] = "Vista DEM File";
    bytes.assign(magic, magic + sizeof magic);
  }
  bytes.insert(bytes.end(), data + 1, data + size);
  const std::string& path = FuzzInputPath("input.dem");
  if (!WriteFuzzInput(path, bytes.data(), bytes.size())) return 0;
  RecognizeDem(path.c_str(), bytes.data(), int32_t(bytes.size()), 0);
  FilterSettings settings;
  settings.dem.factor = (data[0] & 2) ? 0.001f : 1000.0f;
  {
    Document document;
    const FileResult result = FuzzLoad(&LoadDem, path, &settings, &document);
    if ((result == 0) != (document.GetFirstObject() != nullptr)) abort();
  }
  AbortIfBlocksLeft({7520, 7521, 7522});
  return 0;
}
