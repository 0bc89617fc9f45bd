#pragma once
// Rotations as an axis and an angle, for the formats that store them so. The two
// directions use opposite senses: AxesToAxisAngle of AxisAngleToAxes(a, t) gives
// (-a, t).
#include "filters/kit/frame_rules.h"  // IsUnturned, with the other frame rules
#include "platform/math/matrix.h"

namespace vorlan {

// Axis and angle (radians, 0 .. pi) of the rotation whose axes the matrix holds;
// the offset is ignored. No rotation (a sine below the rounding of floats)
// gives axis (0, 1, 0) and angle 0.
void AxesToAxisAngle(Matrix m, Vector* axis, float* angle);
// Axes turned by the angle about the axis, offset 0; the identity for angle 0.
Matrix AxisAngleToAxes(Vector axis, float angle);

}  // namespace vorlan
