// Arbitrary bytes as a LightWave object file; the input's length picks the
// textures and normals options. None of the reader's blocks may outlive the
// load, and only the documented codes may come back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "animation/animation_types.h"
#include "filters/lightwave/lightwave_object_reader.h"
#include "filters/scene_formats.h"
#include "fuzz_file_support.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"

namespace {

using namespace vorlan;

int Register() {
  RegisterDataTagTypes();
  RegisterDocumentTagTypes();
  RegisterPolygonTypes();
  RegisterStandardMaterialType();
  RegisterObjectTypes();
  RegisterAnimationTypes();
  RegisterFilterFileTypes();
  RegisterSceneFormats();
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = Register();
  (void)registered;
  const std::string& path = FuzzInputPath("input.lwo");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  settings.lightwave.textures = int32_t(size & 1);
  settings.lightwave.alignNormals = int32_t((size >> 1) & 1);
  {
    Document document;
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    context.mode = 0;
    context.settings = &settings;
    context.document = &document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    const FileResult result = LoadLightwaveObject(&context);
    if (result != 0 && result != FILE_RESULT_READ && result != FILE_RESULT_STRUCTURE && result != FILE_RESULT_MEMORY)
      abort();
  }
  for (int32_t tag : {620100, 620101, 620102, 620103}) {
    if (MemGetTagUsage(tag).blocks != 0) abort();
  }
  return 0;
}
