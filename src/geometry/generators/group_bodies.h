#pragma once
// What the Extrude and Lathe commands share: one body per contour group of the
// active spline, several under a container, and everything freed on failure.
#include <cstdint>

#include "geometry/generators/contour_groups.h"
#include "geometry/object_centering.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/object_matrices.h"

namespace vorlan {

struct GroupBodiesWork {
  ContourGroup* groups = nullptr;
  ContourGroup* ends = nullptr;
  ContourGroup* startCopy = nullptr;
  ContourGroup* endCopy = nullptr;
  SceneObject* body = nullptr;
  SceneObject* container = nullptr;

  void FreeGroup() {
    FreeContourGroups(&ends);
    FreeContourGroups(&startCopy);
    FreeContourGroups(&endCopy);
  }
  // Frees everything the command made that is not inserted.
  int32_t Fail() {
    FreeGroup();
    FreeContourGroups(&groups);
    if (body) body->Delete(1);
    if (container) container->Delete(1);
    body = container = nullptr;
    SetMouseCursor(MOUSE_ARROW);
    return 0;
  }
};

// build(document, work, group, name) makes one group's body, not inserted, or
// null. Several bodies go under a container of the given name, each named after
// its group's first spline. Answers as InsertCreatedObject; 0 on failure.
template <class Build>
int32_t CreateGroupBodies(Document* document, SceneObject* active, const char* name, Build build) {
  SetMouseCursor(MOUSE_BUSY);
  GroupBodiesWork w;
  w.groups = BuildContourGroups(active, 0, 0, 1);
  if (!w.groups) return w.Fail();
  if (w.groups->next) {
    w.container = CreatePolygonObject(name, 0, 0, 0, 0);
    if (!w.container) return w.Fail();
  }
  SceneObject* previous = nullptr;
  SceneObject* result = nullptr;
  for (ContourGroup* g = w.groups; g; g = g->next) {
    SceneObject* body = build(document, &w, g, w.container ? g->entries[0].spline->GetName() : name);
    if (!body) return w.Fail();
    w.FreeGroup();
    if (w.container) {
      document->InsertObject(body, w.container, previous, 1);
      previous = body;
    } else {
      result = body;
    }
  }
  FreeContourGroups(&w.groups);
  if (w.container) {
    result = w.container;
    CenterObjectAxis(result);
  }
  TransformObjectTree(result, Matrix(), 0);
  w.container = nullptr;
  SetMouseCursor(MOUSE_ARROW);
  return InsertCreatedObject(document, result, 0);
}

}  // namespace vorlan
