#pragma once
// The element types the filter kit's tests build scenes from, registered once,
// and small helpers that make named objects in a document.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "filters/scene_formats.h"
#include "materials/mesh_test_scene.h"
#include "materials/standard_material.h"
#include "scene/object_type_ids.h"

namespace vorlan::testing {

inline constexpr int32_t kKitTestMemoryTag = 4714;

// An object without geometry of its own (a light, a group).
class KitThing : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_LIGHT; }
};

inline void RegisterKitTypes() {
  RegisterMeshTypes();
  ASSERT_EQ(RegisterStandardMaterialType(), 1);
  // In start-up order, so the hooks keep their order for the other tests.
  ASSERT_EQ(RegisterFilterFileTypes(), 1);
  ASSERT_EQ(RegisterSceneFormats(), 1);
}

inline SceneObject* AddThing(Document* document, const char* name, SceneObject* parent = nullptr) {
  auto* object = new (kKitTestMemoryTag) KitThing();
  object->SetName(name);
  return Place(document, object, parent);
}

}  // namespace vorlan::testing
