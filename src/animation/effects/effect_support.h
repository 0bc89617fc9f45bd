#pragma once
// What the effect deformers share: the depth-first walk over an owner's subtree,
// the cache copy, the frames and the guard that keeps results finite.
#include <cmath>
#include <cstdint>

#include "platform/math/matrix.h"
#include "scene/scene_object.h"

namespace vorlan {

// Visits the object, then each child's subtree in child order; a visitor that
// answers false skips the object's subtree.
template <class Visit>
void VisitSubtree(SceneObject* object, Visit&& visit) {
  if (!object || !visit(object)) return;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) VisitSubtree(child, visit);
}

// A copy of the object's current state made its cache; null when it cannot be made.
SceneObject* MakeCacheCopy(SceneObject* object);

// frameInverse · (object's global matrix): the object's points into a frame.
Matrix& IntoFrame(Matrix& out, const Matrix& frameInverse, const SceneObject* object);

// Seeds are the truncation toward zero of a key value; values no long can hold
// give 0 rather than an undefined conversion.
int32_t TruncatedSeed(float value);

inline bool IsFinite(const Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Keeps the point when the effect's arithmetic left the finite numbers (huge key
// values), so a drawn or rendered copy never holds NaN or infinity.
inline void StoreFinite(Vector& point, const Vector& value) {
  if (IsFinite(value)) point = value;
}

}  // namespace vorlan
