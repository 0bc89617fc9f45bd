#pragma once
// Rotations as an axis and an angle, for the formats that store them so. The two
// directions use opposite senses: AxesToAxisAngle of AxisAngleToAxes(a, t) gives
// (-a, t).
#include "platform/math/matrix.h"

namespace vorlan {

// Axis and angle (radians, 0 .. pi) of the rotation whose axes the matrix holds;
// the offset is ignored. No rotation (a sine below the rounding of floats)
// gives axis (0, 1, 0) and angle 0.
void AxesToAxisAngle(Matrix m, Vector* axis, float* angle);
// True when each axis is within tolerance of the identity's in every
// component (the offset aside): no turn, no scale.
bool IsUnturned(const Matrix& m, float tolerance);
// Axes turned by the angle about the axis, offset 0; the identity for angle 0.
Matrix AxisAngleToAxes(Vector axis, float angle);
// Makes unit axes u1, u2, u3 a right-handed frame when some of them are no
// unit vectors (an axis of length 0): a missing axis is the cross product of
// the two others; when only one is left, the next comes as near its own
// direction as it can, so an unturned flat object stays unturned; none left
// gives the identity's axes. False when all three were unit vectors (they stay).
bool CompleteFrame(Vector& u1, Vector& u2, Vector& u3);
// The matrix of a flattened object (scale 0 on an axis, or axes in one plane)
// has no inverse and no turn of its own. A unit axis at right angles takes the
// lost one's place, as CompleteFrame gives it, keeping the turn of the axes
// where the others allow it: the inverse then brings points of the flat object
// into its frame unchanged in its plane, and the axes give the turn the object
// shows. A matrix with an inverse is given back as it is.
Matrix RegularAxes(const Matrix& m);

}  // namespace vorlan
