// Arbitrary bytes as the type record of a camera, an environment, a perfect
// sphere, a light, an FFD, a bone, an emitter or a particle modifier: the first
// byte picks the type, the second the level; the rest is the
// stream the record reads. The object is then drawn, its handles placed and
// its polygon form made, and what was read is written again.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "fuzz_records.h"

#include "objects/bones/bone_deform.h"
#include "objects/bones/bone_object.h"
#include "objects/bones/fix_bones.h"
#include "objects/camera_object.h"
#include "objects/deformers/ffd_object.h"
#include "objects/enviroment_object.h"
#include "objects/light_object.h"
#include "objects/object_types.h"
#include "objects/particles/emitter_object.h"
#include "objects/particles/particle_modifiers.h"
#include "objects/sphere_object.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/deformer_list.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_stream_test_support.h"
#include "silent_view.h"

namespace {

using namespace vorlan;

// Stores of millions of particles are legal but take seconds to make, which
// only slows the search down; stores beyond the program's limit are refused
// before anything is allocated, which is quick, so those stay in.
bool QuickStore(const EmitterInfo& info, int32_t count) {
  const double capacity = std::trunc(info.GetMaxLifetime() * double(count));
  return !(capacity > 100000.0 && capacity <= kMaxParticleCapacity);
}

// The read bone drawn both ways, its handles dragged, and then fixed and moved
// so that it deforms a small set of points below a null object.
void FuzzBone(Document* document, BoneObject* bone, ViewDraw* view, uint8_t choice) {
  DisplayInfo display;
  display.display = DISPLAY_FLAT;
  bone->Draw(view, nullptr, &display, Matrix(), nullptr, nullptr);
  Vector centre, size;
  bone->GetBoxCenter(centre);
  bone->GetBoxSize(size);
  int32_t mode = 0;
  bone->MouseDown(view, 0, 0, choice & 1, &mode);
  bone->AddElementAt(view, 0, 0, &mode, choice & 2);
  Matrix stretch;
  MatrixScaling(stretch, Vector(1.5f, 0.5f, 2.0f));
  SceneObject* source = bone->Clone(0, nullptr, 0);
  bone->ApplyTransform(source ? source : bone, stretch, 0, 0, 1000);
  bone->ApplyTransform(source ? source : bone, stretch, 0, 0, 0);
  if (source) source->Delete(1);

  SceneObject* owner = AllocObject(OBJECT_FLOOR);
  if (!owner) return;
  document->InsertObject(owner, nullptr, nullptr, 0);
  bone->Unlink();
  bone->InsertUnder(owner);
  FixBone(bone);
  bone->SetPosition(3.0f, -2.0f, 1.0f);
  bone->SetRotation(0.5f, 0.25f, 0.0f);
  bone->SetScale(1.0f, 2.0f, 0.5f);
  UpdateDocumentBones(document);
  DeformerList list;
  if (!list.Init(nullptr)) return;
  list.CollectBones(owner);
  Vector points[4] = {Vector(0, 0, 0), Vector(10, 20, 30), Vector(0, 0, 100), Vector(-1e6f, 5, 5)};
  DeformPointsByBones(&list, points, 4, Matrix(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterPolygonTypes();
    return RegisterObjectTypes() == 1;
  }();
  if (!registered || size < 2) return 0;
  constexpr int32_t kTypes[] = {OBJECT_CAMERA,    OBJECT_ENVIROMENT, OBJECT_SPHERE,     OBJECT_LIGHT,
                                OBJECT_FFD,       OBJECT_BONE,       OBJECT_EMITTER,    OBJECT_ATTRACTOR,
                                OBJECT_GRAVITY,   OBJECT_DEFLECTOR,  OBJECT_FRICTION,   OBJECT_ROTATION,
                                OBJECT_TURBULENCE, OBJECT_DESTRUCTOR, OBJECT_WIND};
  const int32_t type = kTypes[data[0] % 15];
  const int32_t level = int32_t(int8_t(data[1]));

  const std::string input = FuzzFolder() + "/input.bin";
  if (!WriteFuzzInput(input, data + 2, size - 2)) return 0;

  Document document;
  SceneObject* object = ReadFuzzObject(&document, type, input, size - 2, level);
  if (!object) return 0;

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
    if (QuickStore(emitter->info, emitter->info.render_count)) emitter->ResetParticlesForRender();
    if (QuickStore(emitter->info, emitter->info.editor_count)) emitter->ResetParticles();
    ParticleTag* tag = emitter->GetParticleTag();
    Time t;
    for (int32_t frame = 0; tag && tag->GetCount() <= 100000 && frame <= 3; ++frame)
      emitter->EmitParticles(t.Set(frame, 30), nullptr);
    object->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr);
  }
  // A read modifier acts on a few particles, inside and outside, and is scaled.
  ObjectInfo info;
  object->GetInfo(&info);
  if (info.particleModifier) {
    Particle particles[3];
    particles[1].position = Vector(10.0f, -20.0f, 5.0f);
    particles[1].velocity = Vector(0.0f, 0.0f, -100.0f);
    particles[2].position = Vector(1e30f, 0.0f, 0.0f);
    ParticleAccumulator records[3];
    object->ModifyParticles(particles, type == OBJECT_DEFLECTOR ? nullptr : reinterpret_cast<Vector*>(records), 3,
                            0.5f);
    Matrix scale;
    MatrixScaling(scale, Vector(2.0f, 0.5f, 3.0f));
    object->ApplyTransform(object, scale, 0, 0, 0);
    object->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr);
  }
  if (type == OBJECT_FFD) {
    // The read counts and sizes against the default lattice, then a lattice of
    // their own where they allow one.
    auto* ffd = static_cast<FFDObject*>(object);
    const FFDInfo read = ffd->info;
    ffd->info = FFDInfo();
    ffd->BuildGrid();
    ffd->info = read;
    Vector points[3] = {Vector(0, 0, 0), Vector(-150, -150, -150), Vector(1e30f, 0, 0)};
    ffd->DeformPoints(points, 3, object, nullptr);
    object->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr);
    if (FfdLatticeCount(read) <= 4096 && ffd->BuildGrid()) {
      ffd->DeformPoints(points, 3, object, nullptr);
      object->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr);
    }
  }
  // A huge stored radius still makes a mesh of the same size.
  if (type == OBJECT_SPHERE && data[1] & 1) {
    display.display = DISPLAY_GOURAUD;
    object->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr);
  }
  if (type == OBJECT_BONE) FuzzBone(&document, static_cast<BoneObject*>(object), &view, data[1]);
  WithFileStream(FuzzFolder() + "/output.bin", 1, 0, [&](DataStream* s) { object->WriteData(s, nullptr); });
  return 0;
}
