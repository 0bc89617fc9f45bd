#pragma once
// Posing object chains by their end: the inverse-kinematics tool and the kinematic
// track move a chain's end toward a target by turning the objects above it, within
// the limits of their kinematic tags; an anchor tag ends the chain.
#include "platform/math/matrix.h"

namespace vorlan {

class SceneObject;

// Turns the object so that its global axes match g's as far as its kinematic tag's
// limits allow (refused under a protection tag); position and scale stay.
void SetGlobalRotation(SceneObject* object, const Matrix& g);

// One pass from the chain's end upward, moving the end by (dx, dy, dz) in world
// coordinates as far as the joints allow. The end is the object's first child when
// it has children, else the object itself. Draggers call it again for every step.
void SolveInverseKinematics(SceneObject* object, float dx, float dy, float dz);

}  // namespace vorlan
