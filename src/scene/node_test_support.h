#pragma once
// Small object, tag and track types for the node and object tests, standing in for
// the concrete types of the higher subsystems (the built-in data tags are the real
// ones). Each is reachable through its own TypeEntry, as the real ones are through
// the registry.
#include <cstdint>
#include <cstring>

#include "platform/os/memory.h"
#include "scene/object_type_ids.h"
#include "scene/tags/marker_tags.h"
#include "scene/tags/point_selection_tag.h"
#include "scene/tags/point_tag.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track.h"

namespace vorlan::testing {

inline constexpr int32_t kTestMemoryTag = 4711;

// Objects of two types with a parameter record each; the record only moves with
// CopyData, so a copy onto another type leaves it behind.
class TestObject : public SceneObject {
 public:
  int32_t type = OBJECT_POLYGON;
  int32_t record = 0;
  int32_t activations = 0;
  int32_t deactivations = 0;
  int32_t updates = 0;
  ObjectInfo info;
  // Moves the points it deforms by this offset (a deformer stand-in).
  Vector shift;

  void GetInfo(ObjectInfo* out) override { *out = info; }
  int32_t GetType() override { return type; }
  void* GetData() override { return &record; }
  void CopyData(SceneObject* destination, RemapTable*) override {
    static_cast<TestObject*>(destination)->record = record;
    static_cast<TestObject*>(destination)->info = info;
    static_cast<TestObject*>(destination)->shift = shift;
  }
  void OnActivate() override { ++activations; }
  void OnDeactivate() override { ++deactivations; }
  int32_t Update() override {
    ++updates;
    return 1;
  }
  void DeformPoints(Vector* points, int32_t count, SceneObject*, SceneObject*) override {
    for (int32_t i = 0; i < count; ++i) points[i].Add(shift);
  }
};

inline SceneObject* AllocPolygon() {
  return new (kTestMemoryTag) TestObject();
}
inline SceneObject* AllocOther() {
  TestObject* object = new (kTestMemoryTag) TestObject();
  if (object) object->type = OBJECT_SPLINE;
  return object;
}
inline SceneObject* AllocBone() {
  TestObject* object = new (kTestMemoryTag) TestObject();
  if (object) object->type = OBJECT_BONE;
  return object;
}
inline SceneObject* AllocDeformer() {
  TestObject* object = new (kTestMemoryTag) TestObject();
  if (object) {
    object->type = OBJECT_FFD;
    object->info.worksThroughHierarchy = 1;
  }
  return object;
}

// A tag type described by a few numbers.
class TestTag : public Tag {
 public:
  int32_t type = 0;
  int32_t elementSize = 0;
  TagInfo info;

  TagInfo* GetInfo(TagInfo* out) override {
    *out = info;
    return out;
  }
  int32_t GetType() override { return type; }
  int32_t GetElementSize() override { return elementSize; }
};

template <int32_t Type, int32_t ElementSize, int32_t Shown, int32_t Multiple>
Tag* AllocTestTag() {
  TestTag* tag = new (kTestMemoryTag) TestTag();
  if (tag) {
    tag->type = Type;
    tag->elementSize = ElementSize;
    tag->info = TagInfo{1, Shown, Multiple, 0};
  }
  return tag;
}
template <class RealTag>
Tag* AllocRealTag() {
  return new (kTestMemoryTag) RealTag();
}

class TestTrack : public Track {
 public:
  int32_t type = TRACK_VISIBILITY;
  int32_t value = 0;
  int32_t GetType() override { return type; }
  void CopyData(Track* destination, RemapTable*) override { static_cast<TestTrack*>(destination)->value = value; }
};

inline Track* AllocTestTrack() {
  return new (kTestMemoryTag) TestTrack();
}

inline TypeEntry MakeEntry(int32_t id, int32_t kind, void* allocator) {
  TypeEntry entry;
  entry.id = int16_t(id);
  entry.kind = int16_t(kind);
  entry.pointer = allocator;
  return entry;
}

// Type entries of the stand-ins, and makers that create elements through them as
// the factories do.
struct TestTypes {
  TypeEntry polygon = MakeEntry(OBJECT_POLYGON, TYPE_OBJECT, reinterpret_cast<void*>(&AllocPolygon));
  TypeEntry other = MakeEntry(OBJECT_SPLINE, TYPE_OBJECT, reinterpret_cast<void*>(&AllocOther));
  TypeEntry bone = MakeEntry(OBJECT_BONE, TYPE_OBJECT, reinterpret_cast<void*>(&AllocBone));
  TypeEntry deformer = MakeEntry(OBJECT_FFD, TYPE_OBJECT, reinterpret_cast<void*>(&AllocDeformer));
  TypeEntry points = MakeEntry(TAG_POINT, TYPE_TAG, reinterpret_cast<void*>(&AllocRealTag<PointTag>));
  TypeEntry smoothing =
      MakeEntry(TAG_SMOOTHING, TYPE_TAG, reinterpret_cast<void*>(&AllocTestTag<TAG_SMOOTHING, 0, 1, 0>));
  TypeEntry texture = MakeEntry(TAG_TEXTURE, TYPE_TAG, reinterpret_cast<void*>(&AllocTestTag<TAG_TEXTURE, 0, 1, 1>));
  TypeEntry protection = MakeEntry(TAG_PROTECTION, TYPE_TAG, reinterpret_cast<void*>(&AllocRealTag<ProtectionTag>));
  TypeEntry activation =
      MakeEntry(TAG_ACTIVATION, TYPE_TAG, reinterpret_cast<void*>(&AllocTestTag<TAG_ACTIVATION, 0, 1, 0>));
  TypeEntry selection =
      MakeEntry(TAG_POINT_SELECTION, TYPE_TAG, reinterpret_cast<void*>(&AllocRealTag<PointSelectionTag>));
  TypeEntry track = MakeEntry(TRACK_VISIBILITY, TYPE_TRACK, reinterpret_cast<void*>(&AllocTestTrack));

  TestObject* NewObject(TypeEntry& entry) {
    SceneObject* object = reinterpret_cast<ObjectAllocator>(entry.pointer)();
    object->SetTypeEntry(&entry);
    return static_cast<TestObject*>(object);
  }
  // The tag goes after the existing tags of the object.
  Tag* AddTag(SceneObject* object, TypeEntry& entry, int32_t count = 0) {
    Tag* tag = reinterpret_cast<TagAllocator>(entry.pointer)();
    tag->SetTypeEntry(&entry);
    tag->AllocateElements(count);
    Tag* last = object->GetFirstTag();
    while (last && last->GetNext()) last = last->GetNext();
    return object->InsertTag(tag, last);
  }
  TestTrack* AddTrack(SceneObject* object, int32_t value) {
    TestTrack* track = static_cast<TestTrack*>(AllocTestTrack());
    track->SetTypeEntry(&this->track);
    track->value = value;
    object->InsertTrack(track, 0);
    return track;
  }
  // A point tag holding the given points.
  void SetPoints(SceneObject* object, const Vector* points, int32_t count) {
    object->KillTag(TAG_POINT, 0);
    AddTag(object, this->points, count);
    std::memcpy(object->GetPoints(), points, size_t(count) * sizeof(Vector));
  }
};

}  // namespace vorlan::testing
