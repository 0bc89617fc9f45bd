// Arbitrary bytes as a VRML 2 file, parsed and converted into a document.
// Seed it with the assimp sample models (models/WRL) and fuzz/corpus/vrml2.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "fuzz_scene_load.h"
#include "vrml/vrml2/vrml2_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  const std::string& path = FuzzInputPath("input.wrl");
  if (!WriteFuzzInput(path, data, size)) return 0;
  Document document;
  FileContext context = FuzzContext(&document, path, nullptr);
  context.loadMaterials = 1;
  LoadVrml2(&context);
  return 0;
}
