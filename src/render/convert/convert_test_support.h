/*
 * Gives preparation and conversion tests a small document and a frame that points at it. A test
 * adds objects through the fixture's helpers, which link them into the document and return them
 * for further changes, then calls Prepare or Convert itself and reads the results through Records.
 * The object types defined here override just the few methods that let them pose as an emitter, a
 * deformer or a light.
 */
#pragma once
// Documents built in code for the preparation and conversion tests: the types
// registered once, objects appended in order, emitters with particle tags, a
// deformer type, visibility tracks, and a frame with its own pool.
#include <gtest/gtest.h>

#include <vector>

#include "animation/animation_types.h"
#include "animation/visibility_track.h"
#include "objects/object_test_support.h"
#include "objects/particle_data.h"
#include "objects/sphere_object.h"
#include "platform/os/memory.h"
#include "platform/os/type_registry.h"
#include "render/convert/render_object.h"
#include "render/convert/scene_preparation.h"
#include "render/render_frame.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/settings/render_settings.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan::testing {

// The emitter as the renderer sees it: its record and, when given, particles.
class TestEmitter : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_EMITTER; }
  // The parameter hides the member of the same name, so this resets the caller's ObjectInfo;
  // GetData hands out the member.
  void GetInfo(ObjectInfo* info) override { *info = ObjectInfo{}; }
  void* GetData() override { return hasRecord ? &info : nullptr; }
  EmitterInfo info;
  // Set to false, it makes GetData return null, for an emitter without a record.
  bool hasRecord = true;
};

// A deformer that works through the hierarchy and leaves the points alone.
class TestDeformer : public SceneObject {
 public:
  int32_t GetType() override { return 5199; }
  void GetInfo(ObjectInfo* info) override {
    *info = ObjectInfo{};
    info->worksThroughHierarchy = 1;
  }
};

// Records the visibility it is told, as a light does.
class VisibilityProbe : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_LIGHT; }
  void SetVisibility(float value) override { told.push_back(value); }
  std::vector<float> told;
};

class ConvertFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterObjectTestTypes();
    TypeEntry* entry = nullptr;
    // The registry outlasts a single suite, so a second suite in the same process finds the track
    // type and does not register it again.
    if (!TypeRegistry::Find(TRACK_VISIBILITY, &entry, TYPE_TRACK)) {
      ASSERT_EQ(RegisterAnimationTypes(), 1);
    }
  }
  void SetUp() override {
    document.SetFps(25);
    ASSERT_EQ(document.CreateDefaultCamera(), 1);
    frame.pool = PoolCreate();
    ASSERT_NE(frame.pool, nullptr);
    frame.document = &document;
  }
  // Members are destroyed after TearDown, so the document and the frame still exist while the pool
  // goes.
  void TearDown() override { PoolDestroy(&frame.pool); }

  // Appended as the last child of parent, or of the top level.
  template <class T>
  T* Add(T* object, SceneObject* parent = nullptr, const char* name = "") {
    // Walks to the last sibling so that the new object follows it; the result is null when there
    // are no siblings yet.
    SceneObject* last = parent ? parent->GetDown() : document.GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    object->SetName(name);
    document.InsertObject(object, parent, last, 0);
    return object;
  }
  SceneObject* AddType(int32_t type, SceneObject* parent = nullptr, const char* name = "") {
    // The type must be registered beforehand, since Add uses the new object at once.
    return Add(AllocObject(type), parent, name);
  }
  SceneObject* AddSphere(float radius, SceneObject* parent = nullptr, const char* name = "") {
    SceneObject* sphere = AddType(OBJECT_SPHERE, parent, name);
    static_cast<SphereData*>(sphere->GetData())->radius = radius;
    return sphere;
  }
  SceneObject* AddMesh(const std::vector<Vector>& points, const std::vector<Triangle>& triangles,
                       SceneObject* parent = nullptr, const char* name = "") {
    return Add(MakeMesh(points, triangles).release(), parent, name);
  }
  // An empty list still puts a tag on the emitter, sized for zero particles.
  TestEmitter* AddEmitter(const std::vector<Particle>& particles, SceneObject* parent = nullptr) {
    TestEmitter* emitter = Add(new (kDocumentTestMemoryTag) TestEmitter(), parent, "Emitter");
    auto* tag = new (kDocumentTestMemoryTag) ParticleTag();
    EXPECT_EQ(tag->AllocateElements(int32_t(particles.size())), 1);
    for (size_t i = 0; i < particles.size(); ++i) tag->GetParticles()[i] = particles[i];
    emitter->InsertTag(tag, nullptr);
    return emitter;
  }
  static DisplayInfo* AddDisplayTag(SceneObject* object, int32_t hideRender) {
    object->MakeTag(TAG_DISPLAY, 0, nullptr);
    // The result is written to straight away, so the tag has to be made first.
    DisplayInfo* display = object->GetDisplayInfo();
    display->hide_render = hideRender;
    return display;
  }
  static void AddActivationTag(SceneObject* object) { object->MakeTag(TAG_ACTIVATION, 0, nullptr); }
  // A visibility track holding the value over the first four seconds.
  static void AddVisibilityTrack(SceneObject* object, float value) {
    // The sequence gets its range and the key its time before each is inserted. A failed ASSERT
    // leaves only this helper, and the test goes on.
    Track* track = AllocTrack(TRACK_VISIBILITY);
    object->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    sequence->SetStart(Frames(0));
    // 100 frames at the 25 per second set in SetUp make the four seconds.
    sequence->SetEnd(Frames(100));
    ASSERT_EQ(track->InsertSequence(sequence), 1);
    auto* key = static_cast<VisibilityKey*>(AllocKey(track));
    key->visibility = value;
    key->SetTime(Frames(0));
    ASSERT_EQ(sequence->InsertKey(key), 1);
  }
  static Particle Alive(Vector position, float age = 0.0f) {
    Particle p;
    p.position = position;
    p.axis = Vector(1, 0, 0);
    p.velocity = Vector(0, 0, 1);
    p.age = age;
    // Particles that should count as dead need this flag cleared by the test.
    p.flags = kParticleAlive;
    return p;
  }

  int32_t Prepare() { return PrepareSceneForFrame(&document, document.GetFirstObject(), 1.0f); }
  int32_t Convert(const ViewProjection* view = nullptr, int32_t panorama = 0) {
    return frame.ConvertScene(&settings, view, panorama);
  }
  // The pointers lead into the frame's own array, so take a new list after each Convert.
  std::vector<RenderObject*> Records() {
    std::vector<RenderObject*> out;
    for (int32_t i = 0; i < frame.objectCount; ++i) out.push_back(&frame.objects[i]);
    return out;
  }

  // Declared before the frame and so destroyed after it, which keeps the frame's document pointer
  // valid to the end.
  Document document;
  RenderFrame frame;
  RenderSettings settings;
};

}  // namespace vorlan::testing
