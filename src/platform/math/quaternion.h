#pragma once
// Rotations as quaternions, for interpolating orientations.
#include "platform/math/matrix.h"

namespace vorlan {

struct Quaternion {
  // (0, 1, 0, 0), not the identity rotation: callers rely on that start value.
  float w = 0.0f;
  float x = 1.0f;
  float y = 0.0f;
  float z = 0.0f;

  // The axis is normalised and the angle negated; an axis of length 0.00001 or
  // less gives (0, 1, 0, 0).
  void FromAxisAngle(float ax, float ay, float az, float angle);
  // The rotation matrix, offset 0.
  Matrix& ToMatrix(Matrix& out) const;
};

static_assert(sizeof(Quaternion) == 16, "Quaternion is four packed floats");

// Spherical interpolation over all four components; no flip towards the shorter arc.
Quaternion& QuaternionSlerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t);

}  // namespace vorlan
