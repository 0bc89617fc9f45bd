// Arbitrary bytes as the chunks of a document file; whatever loads is prepared
// for a frame, its lights and objects converted into render records, and a
// 16 x 12 picture rendered with one worker, as a render would.
#include <cstdint>

#include "fuzz_document_read.h"
#include "objects/object_types.h"
#include "objects/particle_data.h"
#include "platform/os/memory.h"
#include "platform/os/type_registry.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/thread.h"
#include "render/convert/scene_preparation.h"
#include "render/render_frame.h"
#include "render/trace/render_picture.h"
#include "scene/documents/document.h"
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

// The types that load, each bound once; a type no one bound loads as nothing.
int Register() {
  RegisterDocumentFuzzTypes();
  RegisterObjectTypes();
  TypeRegistry::Register(OBJECT_EMITTER, TYPE_OBJECT, 0, reinterpret_cast<void*>(&AllocFuzzEmitter));
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int registered = Register();
  (void)registered;
  if (size < 1) return 0;
  Document document;
  FileContext context;
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  if (!ReadFuzzDocument(data + 1, size - 1, &document, &context)) return 0;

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
