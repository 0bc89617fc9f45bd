// Arbitrary bytes as a VRML 1 file, read into a document with every object
// type registered. The inline-picture question is answered "no", so nothing is
// saved; only the documented codes may come back, and no matrix of the DEF
// table may outlive the load.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filters/scene_formats.h"
#include "fuzz_file_support.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/os/memory.h"
#include "platform/os/prompt.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"
#include "vrml/vrml1/vrml1_reader.h"

namespace {

using namespace vorlan;

constexpr int32_t kDefMatrixTag = 123423;

int Register() {
  RegisterDataTagTypes();
  RegisterDocumentTagTypes();
  RegisterPolygonTypes();
  RegisterStandardMaterialType();
  RegisterObjectTypes();
  RegisterFilterFileTypes();
  RegisterSceneFormats();
  SetPromptAnswerer([](const PromptRequest&, void*) { return int32_t(ANSWER_NO); }, nullptr);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = Register();
  (void)registered;
  const std::string& path = FuzzInputPath("input.wrl");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  {
    Document document;
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    context.settings = &settings;
    context.document = &document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    const FileResult result = LoadVrml1(&context);
    if (result != 0 && result != FILE_RESULT_READ && result != FILE_RESULT_MEMORY) abort();
  }
  if (MemGetTagUsage(kDefMatrixTag).blocks != 0) abort();
  return 0;
}
