#pragma once
// Walks over an object tree depth first: an object, then its subtree, then its next
// sibling. The visitor answers true to stop; the walk answers the object it
// stopped at, or null.
#include "scene/scene_object.h"

namespace vorlan {

template <class Visit>
SceneObject* WalkObjects(SceneObject* first, Visit&& visit) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (visit(object)) return object;
    if (SceneObject* found = WalkObjects(object->GetDown(), visit)) return found;
  }
  return nullptr;
}

// Level by level: the whole sibling list first, then the children of each sibling
// in order, recursively.
template <class Match>
SceneObject* FindObjectLevelFirst(SceneObject* first, Match&& match) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (match(object)) return object;
  }
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (SceneObject* found = FindObjectLevelFirst(object->GetDown(), match)) return found;
  }
  return nullptr;
}

}  // namespace vorlan
