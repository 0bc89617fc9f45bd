// Arbitrary bytes as a VRML 2 file, parsed and converted into a document with
// every object type registered, so the conversion half runs too. Seed it with
// the assimp sample models (models/WRL) and fuzz/corpus/vrml2. The inline
// picture question is answered "no"; only the documented codes may come back.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "materials/standard_material.h"
#include "platform/os/prompt.h"
#include "scene/settings/preferences_record.h"
#include "vrml/vrml2/vrml2_load.h"

namespace {

using namespace vorlan;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = RegisterSceneAndMaterialFuzzTypes();
  (void)registered;
  const std::string& path = FuzzInputPath("input.wrl");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  Document document;
  FileContext context = FuzzContext(&document, path, &settings);
  context.loadMaterials = 1;
  AbortUnlessDocumented(LoadVrml2(&context), {FILE_RESULT_OPEN, FILE_RESULT_READ, FILE_RESULT_MEMORY});
  return 0;
}
