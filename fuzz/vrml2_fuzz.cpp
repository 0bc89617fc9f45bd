// Arbitrary bytes as a VRML 2 file, parsed and converted into a document with
// every object type registered, so that the nodes become objects. The
// inline-picture question is answered "no", so nothing is saved.
// Seed it with the assimp sample models (models/WRL) and fuzz/corpus/vrml2.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "materials/standard_material.h"
#include "platform/os/prompt.h"
#include "scene/settings/preferences_record.h"
#include "vrml/vrml2/vrml2_load.h"

namespace {

int32_t AnswerNo(const vorlan::PromptRequest&, void*) { return vorlan::ANSWER_NO; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  static const int registered =
      (RegisterSceneFuzzTypes(), RegisterStandardMaterialType(), SetPromptAnswerer(&AnswerNo, nullptr), 1);
  (void)registered;
  const std::string& path = FuzzInputPath("input.wrl");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  Document document;
  FileContext context = FuzzContext(&document, path, &settings);
  context.loadMaterials = 1;
  LoadVrml2(&context);
  return 0;
}
