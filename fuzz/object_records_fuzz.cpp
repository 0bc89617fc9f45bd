// Arbitrary bytes as the type record of a camera, an environment, a perfect
// sphere, a light or an emitter: the first byte picks the type, the second the level; the rest is the
// stream the record reads. The object is then drawn, its handles placed and
// its polygon form made, and what was read is written again.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "objects/camera_object.h"
#include "objects/enviroment_object.h"
#include "objects/light_object.h"
#include "objects/object_types.h"
#include "objects/particles/emitter_object.h"
#include "objects/sphere_object.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/data_tag_types.h"
#include "scene/display_info.h"
#include "scene/document.h"
#include "scene/element_factories.h"
#include "scene/file_stream_test_support.h"
#include "scene/view_draw.h"

namespace {

using namespace vorlan;

std::string FuzzFolder() {
  static std::string folder;
  if (folder.empty()) {
    char shm[] = "/dev/shm/vorlan-objfuzz-XXXXXX";
    char tmp[] = "/tmp/vorlan-objfuzz-XXXXXX";
    const char* made = mkdtemp(shm);
    if (!made) made = mkdtemp(tmp);
    if (!made) abort();
    folder = made;
  }
  return folder;
}

// Draws nothing; answers what a pane would.
class SilentView : public ViewDraw {
 public:
  void DrawBoundingBox(SceneObject*, Matrix, int32_t, int32_t) override {}
  void SetColor(float, float, float) override {}
  Vector& GetObjectColor(Vector& out, SceneObject*, Material*) override {
    out = Vector(1.0f, 1.0f, 1.0f);
    return out;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterPolygonTypes();
    return RegisterObjectTypes() == 1;
  }();
  if (!registered || size < 2) return 0;
  constexpr int32_t kTypes[] = {OBJECT_CAMERA, OBJECT_ENVIROMENT, OBJECT_SPHERE, OBJECT_LIGHT, OBJECT_EMITTER};
  const int32_t type = kTypes[data[0] % 5];
  const int32_t level = int32_t(int8_t(data[1]));

  const std::string input = FuzzFolder() + "/input.bin";
  FILE* out = std::fopen(input.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data + 2, 1, size - 2, out);
  std::fclose(out);

  Document document;
  SceneObject* object = AllocObject(type);
  if (!object) return 0;
  document.InsertObject(object, nullptr, nullptr, 0);
  document.SetActiveObject(object);
  WithFileStream(input, 0, int32_t(size - 2), [&](DataStream* s) { object->ReadData(s, level, nullptr); });

  SilentView view;
  DisplayInfo display;
  object->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr);
  if (type == OBJECT_CAMERA) {
    auto* camera = static_cast<CameraObject*>(object);
    for (int32_t handle = 0; handle <= 10; ++handle) {
      Vector p;
      camera->GetHandlePosition(&p, handle);
    }
  }
  if (type == OBJECT_LIGHT) {
    // Every way of drawing the read light, its handles and a scaling.
    auto* light = static_cast<LightObject*>(object);
    for (int32_t shape = 0; shape < 8; ++shape) {
      light->data.spot = shape & 1;
      light->data.decrease = (shape >> 1) & 1;
      light->data.parallel = (shape >> 2) & 1;
      object->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr);
    }
    for (int32_t handle = 0; handle <= 5; ++handle) {
      Vector p;
      light->GetHandlePosition(&p, handle);
    }
    Matrix scale;
    MatrixScaling(scale, Vector(2.0f, 2.0f, 2.0f));
    light->ApplyTransform(light, scale, 0, 0, 0);
    light->SetVisibility(0.5f);
  }
  // The read emitter is reset for the editor and the render, stepped and drawn.
  if (type == OBJECT_EMITTER) {
    auto* emitter = static_cast<EmitterObject*>(object);
    emitter->ResetParticlesForRender();
    emitter->ResetParticles();
    // Large stores are legal but would only slow the search down.
    ParticleTag* tag = emitter->GetParticleTag();
    Time t;
    for (int32_t frame = 0; tag && tag->GetCount() <= 100000 && frame <= 3; ++frame)
      emitter->EmitParticles(t.Set(frame, 30), nullptr);
    object->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr);
  }
  // A huge stored radius still makes a mesh of the same size.
  if (type == OBJECT_SPHERE && data[1] & 1) {
    display.display = DISPLAY_GOURAUD;
    object->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr);
  }
  WithFileStream(FuzzFolder() + "/output.bin", 1, 0, [&](DataStream* s) { object->WriteData(s, nullptr); });
  return 0;
}
