// Arbitrary bytes as a VRML 1 file, read into a document with every object
// type registered. The inline-picture question is answered "no", so nothing is
// saved; only the documented codes may come back, and no matrix of the DEF
// table may outlive the load.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "materials/standard_material.h"
#include "platform/os/prompt.h"
#include "scene/settings/preferences_record.h"
#include "vrml/vrml1/vrml1_reader.h"

namespace {

using namespace vorlan;

constexpr int32_t kDefMatrixTag = 123423;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = RegisterSceneAndMaterialFuzzTypes();
  (void)registered;
  const std::string& path = FuzzInputPath("input.wrl");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  {
    Document document;
    FileContext context = FuzzContext(&document, path, &settings);
    context.loadMaterials = 1;
    AbortUnlessDocumented(LoadVrml1(&context), {FILE_RESULT_READ, FILE_RESULT_MEMORY});
  }
  AbortIfBlocksLeft({kDefMatrixTag});
  return 0;
}
