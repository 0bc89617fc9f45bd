#pragma once
// Operations on whole object trees built from the object matrices. The matrices
// of one object are SceneObject operations (GetLocalMatrix, SetMl, SetMg ...).
#include <cstdint>

#include "platform/math/matrix.h"

namespace vorlan {

class SceneObject;

// Turns objects whose placement (scale is ignored) and points are given in world
// coordinates into parent-relative form; m is the global matrix of the frame the
// object sits in (identity for the first level; a singular m counts as identity).
// With the flag the object's following siblings are converted too.
void TransformObjectTree(SceneObject* object, const Matrix& m, int32_t withSiblings);

// Every point of the object becomes m applied to it (then the object updates);
// with the flag the same for every descendant.
void ApplyMatrixToPoints(SceneObject* object, const Matrix& m, int32_t recurse);

}  // namespace vorlan
