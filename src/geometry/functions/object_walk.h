#pragma once
// The walk of the modelling functions over the active object and everything
// below it: the object, then each child in order with its whole subtree.
#include <cstdint>

namespace vorlan {

class SceneObject;

// Answers 0 to stop the walk.
using ObjectVisitor = int32_t (*)(SceneObject* object, void* user);

// Visits depth first without recursion, so deep trees cannot exhaust the
// stack; 0 when a visit stopped the walk, else 1. Nothing for a null root.
int32_t WalkObjects(SceneObject* root, ObjectVisitor visit, void* user);

template <class Visit>
int32_t WalkObjects(SceneObject* root, Visit visit) {
  return WalkObjects(
      root, [](SceneObject* object, void* user) { return int32_t((*static_cast<Visit*>(user))(object)); }, &visit);
}

}  // namespace vorlan
