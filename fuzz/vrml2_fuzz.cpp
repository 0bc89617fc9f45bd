// Arbitrary bytes as a VRML 2 file, parsed and converted into a document.
// Seed it with the assimp sample models (models/WRL) and fuzz/vrml2_seeds.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "vrml/vrml2/vrml2_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  const std::string& path = FuzzInputPath("input.wrl");
  if (!WriteFuzzInput(path, data, size)) return 0;
  Document document;
  FileContext context;
  context.loadObjects = context.loadMaterials = 1;
  context.document = &document;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  LoadVrml2(&context);
  return 0;
}
