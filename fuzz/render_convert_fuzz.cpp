// Arbitrary bytes as the chunks of a document file; whatever loads is prepared
// for a frame, its lights and objects converted into render records, and a
// 16 x 12 picture rendered with one worker, as a render would.
#include <cstdint>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "objects/tracks/camera_light_tracks.h"
#include "fuzz_file_support.h"
#include "objects/particle_data.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/thread.h"
#include "render/convert/scene_preparation.h"
#include "render/render_frame.h"
#include "render/trace/render_picture.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_context.h"
#include "scene/object_info.h"
#include "scene/settings/render_settings.h"
#include "scene/scene_object.h"

namespace {

using namespace vorlan;

// Until the emitter type is built, files may still name one: it loads with its
// record and, as from any file, no particles.
class FuzzEmitter : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_EMITTER; }
  void GetInfo(ObjectInfo* info) override { *info = ObjectInfo{}; }
  void* GetData() override { return &info; }
  EmitterInfo info;
};

// The render job's thread as the worker sees it: never asked to stop.
class Unstopped : public Thread {
 public:
  int32_t TestBreak() override { return 0; }
};

SceneObject* AllocFuzzEmitter() {
  return new (9060) FuzzEmitter();
}

void PutLong(std::vector<uint8_t>& out, uint32_t value) {
  out.insert(out.end(), {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

// The types that load, each bound once; a type no one bound loads as nothing.
int Register() {
  RegisterDataTagTypes();
  RegisterAnimationTypes();
  RegisterCameraLightTracks();
  RegisterDocumentTagTypes();
  RegisterSplineTypes();
  RegisterPolygonTypes();
  RegisterObjectTypes();
  RegisterStandardMaterialType();
  RegisterDocumentFileType();
  TypeRegistry::Register(OBJECT_EMITTER, TYPE_OBJECT, 0, reinterpret_cast<void*>(&AllocFuzzEmitter));
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = Register();
  (void)registered;
  if (size < 1) return 0;
  const std::string& path = FuzzInputPath("input.vlx");
  std::vector<uint8_t> fileBytes = {'R', 'X', '5', '0'};
  PutLong(fileBytes, uint32_t(size - 1));
  fileBytes.insert(fileBytes.end(), {'D', 'O', 'K', '5', 0, 0, 0, 0});
  fileBytes.insert(fileBytes.end(), data + 1, data + size);
  if (!WriteFuzzInput(path, fileBytes.data(), fileBytes.size())) return 0;

  Document document;
  document.CreateDefaultCamera();
  FileContext context;
  context.loadObjects = 1;
  context.loadMaterials = 1;
  context.loadEnvironment = 1;
  context.mode = 0;
  context.document = &document;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  DocumentReader(&context);

  // A failed preparation ends the frame; the conversion still must not fault.
  PrepareSceneForFrame(&document, document.GetFirstObject(), 1.0f);
  RenderSettings settings = *document.GetRenderSettings();
  settings.activeObjectOnly = data[0] & 1;
  settings.width = 16;
  settings.height = 12;
  RenderFrame frame;
  frame.pool = PoolCreate();
  if (!frame.pool) return 0;
  frame.document = &document;
  frame.time = document.GetTime();
  if (frame.ConvertLights() && frame.ConvertScene(&settings, nullptr, data[0] & 2)) {
    FillRenderParams(&frame.params, settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    frame.firstMaterial = document.GetFirstMaterial();
    Bitmap picture;
    if (picture.Init(16, 12, 24) == 1) {
      PictureWorkers workers;
      workers.processors = 1;
      Unstopped job;
      RenderPictureOn(workers, "", &frame.params, nullptr, &picture, nullptr, &frame, &job);
    }
  }
  PoolDestroy(&frame.pool);
  return 0;
}
