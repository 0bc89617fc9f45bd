#pragma once
// The element types the filter kit's tests build scenes from, registered once,
// and small helpers that make named objects in a document.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "filters/scene_formats.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "scene/data_tag_types.h"
#include "scene/document.h"
#include "scene/document_tag_types.h"
#include "scene/scene_object.h"

namespace vorlan::testing {

inline constexpr int32_t kKitTestMemoryTag = 4714;

// An object without geometry of its own (a light, a group).
class KitThing : public SceneObject {
 public:
  int32_t GetType() override { return 5102; }
};

inline void RegisterKitTypes() {
  ASSERT_EQ(RegisterDataTagTypes(), 1);
  ASSERT_EQ(RegisterDocumentTagTypes(), 1);
  ASSERT_EQ(RegisterPolygonTypes(), 1);
  ASSERT_EQ(RegisterStandardMaterialType(), 1);
  // In start-up order, so the hooks keep their order for the other tests.
  ASSERT_EQ(RegisterFilterFileTypes(), 1);
  ASSERT_EQ(RegisterSceneFormats(), 1);
}

// Inserts the object last among parent's children, or last on the first level.
inline SceneObject* Place(Document* document, SceneObject* object, SceneObject* parent) {
  SceneObject* last = parent ? static_cast<SceneObject*>(parent->GetLastChild()) : nullptr;
  if (!parent) {
    for (SceneObject* o = document->GetFirstObject(); o; o = o->GetNext()) last = o;
  }
  document->InsertObject(object, parent, last, 0);
  return object;
}

inline SceneObject* AddThing(Document* document, const char* name, SceneObject* parent = nullptr) {
  auto* object = new (kKitTestMemoryTag) KitThing();
  object->SetName(name);
  return Place(document, object, parent);
}

// A polygon object with the points and one triangle (0, 1, 2) when it has three
// points, placed as Place does.
inline SceneObject* AddMesh(Document* document, const char* name, std::initializer_list<Vector> points,
                            SceneObject* parent = nullptr) {
  const int32_t count = int32_t(points.size());
  SceneObject* mesh = CreatePolygonObject(name, count, 0, count >= 3 ? 1 : 0, 0);
  if (!mesh) return nullptr;
  std::memcpy(mesh->GetPoints(), points.begin(), points.size() * sizeof(Vector));
  if (count >= 3) *mesh->GetTriangles() = Triangle{0, 1, 2};
  mesh->Update();
  return Place(document, mesh, parent);
}

}  // namespace vorlan::testing
