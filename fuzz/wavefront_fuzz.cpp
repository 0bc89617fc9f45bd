// Arbitrary bytes as a Wavefront object file, read with the options the first
// byte picks (Use Groups, objects or materials only); whatever was read is then
// written out again.
#include <cstdint>
#include <string>

#include "filters/wavefront/wavefront_reader.h"
#include "filters/wavefront/wavefront_writer.h"
#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "materials/standard_material.h"
#include "scene/settings/preferences_record.h"

using namespace vorlan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = (RegisterSceneFuzzTypes(), RegisterStandardMaterialType(), 1);
  (void)registered;
  if (size < 1) return 0;
  const std::string& path = FuzzInputPath("input.obj");
  if (!WriteFuzzInput(path, data + 1, size - 1)) return 0;
  FilterSettings settings;
  settings.wavefront.useGroups = data[0] & 1;
  settings.wavefront.factor = (data[0] & 2) ? 0.5f : 1.0f;
  Document document;
  FileContext context = FuzzContext(&document, path, &settings);
  context.loadObjects = (data[0] & 4) ? 0 : 1;
  context.loadMaterials = 1;
  LoadWavefront(&context);
  if (document.GetFirstObject()) {
    const std::string out = path + ".out.obj";
    StrCopyBounded(context.path, out.c_str(), kFileContextPathLength);
    SaveWavefront(&context);
  }
  return 0;
}
