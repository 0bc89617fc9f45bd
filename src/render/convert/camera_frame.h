#pragma once
// Camera placement built from rotations and positions only, so that no
// ancestor's scale reaches the camera: the frame the scene conversion renders
// from, and the matrix object motion blur compares it with.
#include "platform/math/matrix.h"

namespace vorlan {

class SceneObject;

// Rotation with the position as offset: no scale, no axis residual.
Matrix RotationWithPosition(const SceneObject* object);
// The rotations and positions of the camera's ancestors; the offset is the
// parent's global one. The identity without parent.
Matrix CameraParentFrame(const SceneObject* camera);

}  // namespace vorlan
