#pragma once
// Re-expresses an object's geometry in a changed axis system, so that points,
// texture projections and children stay where they are in the world while the
// object's own axes move (the Object Axis tool, the Coordinates Manager and
// Reset System use it).
#include <cstdint>

#include "platform/math/matrix.h"

namespace vorlan {

class SceneObject;

// a maps coordinates in the new axis system to the old one. Afterwards the
// object's points are a applied to the copy's, each texture tag matrix is a times
// the copy's and each child's local matrix a times the copy child's. Tags and
// children pair with the copy's by order and stop at the shorter list;
// grandchildren follow their parents and are not visited.
void MoveObjectAxis(SceneObject* object, SceneObject* copy, const Matrix& a, int32_t mode);

// Only the children part: each child's local matrix becomes a times the matching
// copy child's.
void TransformChildren(SceneObject* object, const SceneObject* copy, const Matrix& a);

}  // namespace vorlan
