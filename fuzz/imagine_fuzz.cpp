// Arbitrary bytes as an Imagine object file; the input's length picks whether
// materials and the environment are taken. None of the reader's blocks may
// outlive the load, and only the documented codes may come back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filters/imagine/imagine_reader.h"
#include "filters/scene_formats.h"
#include "fuzz_file_support.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "scene/data_tag_types.h"
#include "scene/document.h"
#include "scene/document_tag_types.h"
#include "scene/file_context.h"
#include "scene/preferences_record.h"

namespace {

using namespace vorlan;

int Register() {
  RegisterDataTagTypes();
  RegisterDocumentTagTypes();
  RegisterPolygonTypes();
  RegisterStandardMaterialType();
  RegisterObjectTypes();
  RegisterFilterFileTypes();
  RegisterSceneFormats();
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = Register();
  (void)registered;
  const std::string& path = FuzzInputPath("input.iob");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  {
    Document document;
    FileContext context;
    context.loadObjects = 1;
    context.loadMaterials = int32_t(size & 1) ? 0 : 1;
    context.loadEnvironment = int32_t((size >> 1) & 1) ? 0 : 1;
    context.mode = 0;
    context.settings = &settings;
    context.document = &document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    const FileResult result = LoadImagine(&context);
    if (result != 0 && result != FILE_RESULT_READ && result != FILE_RESULT_STRUCTURE && result != FILE_RESULT_MEMORY)
      abort();
  }
  for (int32_t tag : {7550, 7551, 7552}) {
    if (MemGetTagUsage(tag).blocks != 0) abort();
  }
  return 0;
}
