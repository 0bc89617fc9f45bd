// Arbitrary bytes as a 3D Studio file, loaded whole so that the public sample
// files seed it as they are; the input's length picks whether texture names
// are adapted and whether the load merges. None of the reader's blocks may
// outlive the load.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "animation/animation_types.h"
#include "filters/scene_formats.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "fuzz_file_support.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "objects/light_object.h"
#include "objects/tracks/camera_light_tracks.h"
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
  RegisterCameraType();
  RegisterLightType();
  // The keyframer section makes position, rotation, scale, light and align tracks.
  RegisterAnimationTypes();
  RegisterCameraLightTracks();
  RegisterFilterFileTypes();
  RegisterSceneFormats();
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = Register();
  (void)registered;
  const std::string& path = FuzzInputPath("input.3ds");
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  settings.studio3ds.adaptTextures = int32_t(size & 1);
  {
    Document document;
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    context.loadEnvironment = int32_t((size >> 1) & 1);
    context.settings = &settings;
    context.document = &document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    const FileResult result = LoadStudio3ds(&context);
    if (result != 0 && result != FILE_RESULT_READ) abort();
  }
  for (int32_t tag : {97530, 97531, 234, 124578}) {
    if (MemGetTagUsage(tag).blocks != 0) abort();
  }
  return 0;
}
