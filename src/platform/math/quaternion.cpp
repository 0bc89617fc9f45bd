/*
 * Makes quaternions from an axis and angle, turns them into matrices and interpolates between
 * them.
 */
#include "platform/math/quaternion.h"

#include <cmath>

namespace vorlan {

void Quaternion::FromAxisAngle(float ax, float ay, float az, float angle) {
  float len = std::sqrt(ax * ax + ay * ay + az * az);
  // Written as a negation so that a NaN length, which fails every comparison, also takes the
  // fallback.
  if (!(len > 0.00001f) || std::isinf(len)) {
    *this = Quaternion();
    return;
  }
  float half = -angle * 0.5f;
  // Dividing by len here normalises the axis.
  float s = std::sin(half) / len;
  w = std::cos(half);
  x = ax * s;
  y = ay * s;
  z = az * s;
}

// Assumes unit length, as nothing is divided by the norm; (0, 1, 0, 0) gives the diagonal 1, -1,
// -1, a half turn about x.
Matrix& Quaternion::ToMatrix(Matrix& out) const {
  out.offset = Vector();
  out.v1 = Vector(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (w * y + x * z));
  out.v2 = Vector(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x));
  out.v3 = Vector(2.0f * (x * z - w * y), 2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y));
  return out;
}

Quaternion& QuaternionSlerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t) {
  float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  // A dot product just past 1 from rounding gives NaN, which takes the linear path.
  float angle = std::acos(dot);
  float fa, fb;
  // Near angle 0 the sine divisor vanishes, so plain linear weights replace it.
  if (angle > 0.00001f) {
    float s = std::sin(angle);
    fa = std::sin((1.0f - t) * angle) / s;
    fb = std::sin(t * angle) / s;
  } else {
    fa = 1.0f - t;
    fb = t;
  }
  // Built separately because out may be a or b.
  Quaternion r;
  r.w = a.w * fa + b.w * fb;
  r.x = a.x * fa + b.x * fb;
  r.y = a.y * fa + b.y * fb;
  r.z = a.z * fa + b.z * fb;
  out = r;
  return out;
}

}  // namespace vorlan
