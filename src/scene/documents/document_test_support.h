/*
 * Registers small predictable scene types with TypeRegistry, so that document code allocating by
 * type id gets objects a test can inspect. RegisterDocumentStandIns has to run before such code
 * asks for a camera, a polygon object or a standard material. The types implement copying,
 * comparing and storing over plain public fields, which tests set and read directly. For the
 * material, comparison and match key rest on the same number, so the two have to change together.
 */
#pragma once
// Stand-ins for the camera type and a material type, registered once per test
// program under their real ids, and a document with a default camera.
#include <cstdint>

#include "platform/os/type_registry.h"
#include "scene/files/data_stream.h"
#include "scene/object_type_ids.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/material.h"
#include "scene/pointer_array.h"
#include "scene/remap_table.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace vorlan::testing {

inline constexpr int32_t kDocumentTestMemoryTag = 4713;

class TestCamera : public SceneObject {
 public:
  float focal = 50.0f;
  int32_t GetType() override { return OBJECT_CAMERA; }
  void GetInfo(ObjectInfo* info) override { *info = ObjectInfo{}; }
  // The cast is unchecked: the destination has to be a TestCamera already.
  void CopyData(SceneObject* destination, RemapTable*) override {
    static_cast<TestCamera*>(destination)->focal = focal;
  }
};

// Any other object; particle modifiers and emitters count their calls.
class TestThing : public SceneObject {
 public:
  // GetType reports this field, so a test can turn one instance into another object type by
  // assigning it.
  int32_t type = OBJECT_POLYGON;
  int32_t modifier = 0;
  int32_t emitted = 0;
  int32_t forcesSeen = 0;
  int32_t GetType() override { return type; }
  void GetInfo(ObjectInfo* info) override {
    *info = ObjectInfo{};
    info->particleModifier = modifier;
  }
  // The call counters stay behind, so a new copy starts counting from zero.
  void CopyData(SceneObject* destination, RemapTable*) override {
    static_cast<TestThing*>(destination)->type = type;
    static_cast<TestThing*>(destination)->modifier = modifier;
  }
  // The first counter adds up while the second keeps the latest call alone: a call with three
  // forces and then one with null leave emitted at 2 and forcesSeen at 0.
  void EmitParticles(const Time&, PointerArray* forces) override {
    ++emitted;
    forcesSeen = forces ? forces->GetCount() : 0;
  }
};

// Content is one number; equal numbers are equal content.
class TestMaterial : public Material {
 public:
  int32_t content = 0;
  int32_t GetType() override { return MATERIAL_STANDARD; }
  int32_t CopyTo(Material* destination, int32_t keepPreview) override {
    Material::CopyTo(destination, keepPreview);
    static_cast<TestMaterial*>(destination)->content = content;
    return 1;
  }
  // Null or another type compares unequal; the type test has to precede the cast.
  int32_t Compare(Material* other) override {
    return other && other->GetType() == MATERIAL_STANDARD &&
           static_cast<TestMaterial*>(other)->content == content;
  }
  // Equal content, equal key: equal ones are found by hash.
  int32_t GetMatchKey(MaterialMatchKey* key) override {
    // Going through uint32_t prevents sign extension: a content of -1 is hashed as 4294967295.
    key->exact = MixMatchHash(uint64_t(MATERIAL_STANDARD), uint64_t(uint32_t(content)));
    return 1;
  }
  // Name and content.
  void Write(DataStream* stream, RemapTable*) override {
    stream->WriteString(GetName(), kMaterialNameLength);
    stream->WriteLong(content);
  }
  int32_t Read(DataStream* stream, int32_t level, RemapTable*) override {
    // A negative level consumes nothing from the stream and leaves the material as it was.
    if (level < 0) return 1;
    // One zeroed byte beyond the limit given to ReadString leaves room for a terminator after a
    // name of full length.
    char name[kMaterialNameLength + 1] = {};
    stream->ReadString(name, kMaterialNameLength);
    SetName(name);
    stream->ReadLong(&content);
    return 1;
  }
};

inline SceneObject* AllocTestCamera() {
  return new (kDocumentTestMemoryTag) TestCamera();
}
inline SceneObject* AllocTestThing() {
  return new (kDocumentTestMemoryTag) TestThing();
}
inline Material* AllocTestMaterial() {
  return new (kDocumentTestMemoryTag) TestMaterial();
}

inline void RegisterDocumentStandIns() {
  // The initialiser of a local static runs once, so each test may call this function without
  // registering the types twice.
  static const bool done = [] {
    TypeRegistry::Register(OBJECT_CAMERA, TYPE_OBJECT, 0,
                           reinterpret_cast<void*>(&AllocTestCamera));
    TypeRegistry::Register(OBJECT_POLYGON, TYPE_OBJECT, 0, reinterpret_cast<void*>(&AllocTestThing));
    TypeRegistry::Register(MATERIAL_STANDARD, TYPE_MATERIAL, 0,
                           reinterpret_cast<void*>(&AllocTestMaterial));
    RegisterDocumentTagTypes();
    TypeEntry* entry = nullptr;
    // A program that has already registered the data tags keeps its entries; finding one of them
    // stands for the whole group.
    if (!TypeRegistry::Find(TAG_PROTECTION, &entry, TYPE_TAG)) RegisterDataTagTypes();
    // The setter raises small values to 1: 0.25 is stored as 1, while 50 stays 50.
    SetCameraFocalHooks(
        [](SceneObject* c) { return static_cast<TestCamera*>(c)->focal; },
        [](SceneObject* c, float f) { static_cast<TestCamera*>(c)->focal = f < 1.0f ? 1.0f : f; });
    return true;
  }();
  (void)done;
}

}  // namespace vorlan::testing
