#pragma once
// Small scenes of polygon objects for the tests of texture placement and of the
// libraries above: the element types registered once, and helpers that make
// named meshes in a document.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/scene_object.h"

namespace vorlan::testing {

inline void RegisterMeshTypes() {
  ASSERT_EQ(RegisterDataTagTypes(), 1);
  ASSERT_EQ(RegisterDocumentTagTypes(), 1);
  ASSERT_EQ(RegisterPolygonTypes(), 1);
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
