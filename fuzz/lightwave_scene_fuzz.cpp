// Arbitrary text as a LightWave scene beside a small object file it may name
// ("a.lwo"); missing objects are answered "no" (no messages). None of the
// reader's blocks may outlive the load.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "animation/animation_types.h"
#include "filters/lightwave/lightwave_scene_reader.h"
#include "filters/scene_formats.h"
#include "fuzz_file_support.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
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

// FORM, LWOB, a triangle of three points.
const uint8_t kTriangle[] = {'F', 'O', 'R', 'M', 0, 0, 0, 66, 'L', 'W', 'O', 'B', 'P', 'N', 'T', 'S', 0, 0, 0, 36,
                             0,   0,   0,   0,   0, 0, 0, 0,  0,   0,   0,   0,   0x3F, 0x80, 0, 0, 0, 0, 0, 0,
                             0,   0,   0,   0,   0, 0, 0, 0,  0x3F, 0x80, 0,  0,   0,   0,   0, 0, 'P', 'O', 'L', 'S',
                             0,   0,   0,   10,  0, 3, 0, 0,  0,   1,   0,   2,   0,   1};

int Register() {
  RegisterDataTagTypes();
  RegisterDocumentTagTypes();
  RegisterPolygonTypes();
  RegisterStandardMaterialType();
  RegisterObjectTypes();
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
  const std::string& path = FuzzInputPath("input.lws");
  static const bool objectWritten = [&] {
    const std::string object = path.substr(0, path.rfind('/') + 1) + "a.lwo";
    return WriteFuzzInput(object, kTriangle, sizeof kTriangle);
  }();
  (void)objectWritten;
  if (!WriteFuzzInput(path, data, size)) return 0;
  FilterSettings settings;
  settings.lightwave.lights = int32_t(size & 1);
  {
    Document document;
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    context.mode = 0;
    context.settings = &settings;
    context.document = &document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    const FileResult result = LoadLightwaveScene(&context);
    if (result != 0 && result != FILE_RESULT_STRUCTURE && result != FILE_RESULT_READ && result != FILE_RESULT_MEMORY)
      abort();
  }
  for (int32_t tag : {620100, 620101, 620102, 620103, 620201, 620202, 620203}) {
    if (MemGetTagUsage(tag).blocks != 0) abort();
  }
  return 0;
}
