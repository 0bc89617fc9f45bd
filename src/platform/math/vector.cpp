/*
 * Implements the longer vector operations: products with a matrix, normalising, and geometry on
 * lines, frames and mirrors. Matrices act as three axes weighted by x, y and z, plus an offset for
 * points. Functions that take an out parameter answer it too, so calls can be nested. Divisors of
 * zero are caught beforehand and give a defined result instead of NaN.
 */
#include "platform/math/vector.h"

#include <cmath>

#include "platform/math/matrix.h"

namespace vorlan {

void Vector::MulMatrix(const Matrix& m) {
  // The copy keeps the operand apart from the output, which is this same vector.
  Vector p = *this;
  MulMatrixTo(*this, p, m);
}

int32_t Vector::AnyDiffers(const Vector& v, const float& value) {
  return v.x != value || v.y != value || v.z != value ? 1 : 0;
}

Vector& Vector::Normalized(Vector& out, const Vector& v) {
  float len = Length(v);
  // Written as "not above 0" so that a NaN length also gives the zero vector.
  if (!(len > 0.0f) || std::isinf(len)) {
    out = Vector();
    return out;
  }
  out = Vector(v.x / len, v.y / len, v.z / len);
  return out;
}

Vector& Vector::Divided(Vector& out, const Vector& v, float s) {
  if (s == 0.0f) {
    out = Vector();
    return out;
  }
  out = Vector(v.x / s, v.y / s, v.z / s);
  return out;
}

Vector& Vector::MulMatrixTo(Vector& out, const Vector& v, const Matrix& m) {
  out = MatrixPointOf(m, v);
  return out;
}

Vector& Vector::MulMatrixDirection(Vector& out, const Vector& v, const Matrix& m) {
  out = MatrixDirectionOf(m, v);
  return out;
}

Vector& Vector::RotateByMatrix(const Matrix& m) {
  // All three components are saved first, since x is overwritten before y and z are worked out.
  const double vx = x, vy = y, vz = z;
  x = float(vx * m.v1.x + vy * m.v2.x + vz * m.v3.x);
  y = float(vx * m.v1.y + vy * m.v2.y + vz * m.v3.y);
  z = float(vx * m.v1.z + vy * m.v2.z + vz * m.v3.z);
  return *this;
}

Vector& LinePointOffset(Vector& out, const Vector& linePoint, const Vector& lineDirection,
                        const Vector& p) {
  Vector rel;
  VectorSub(rel, p, linePoint);
  float dd = VectorDot(lineDirection, lineDirection);
  // A zero direction has no line: the offset is from the line point itself.
  float t = dd > 0.0f ? VectorDot(rel, lineDirection) / dd : 0.0f;
  // Dividing by the squared length above lets the direction have any length above zero.
  Vector nearest(linePoint.x + t * lineDirection.x, linePoint.y + t * lineDirection.y,
                 linePoint.z + t * lineDirection.z);
  return VectorSub(out, p, nearest);
}

void MakePerpendicularAxes(float x, float y, float z, Vector& a, Vector& b) {
  Vector n(x, y, z);
  // Its dot product with (x, y, z) cancels term by term, so raw is perpendicular to the direction
  // without choosing a helper axis. The cross product below is then perpendicular to both.
  Vector raw(z * z - x * y, x * x - y * z, y * y - x * z);
  Vector::Normalized(a, raw);
  Vector c;
  VectorCross(c, n, a);
  Vector::Normalized(b, c);
}

void ClampVector(Vector& v) {
  auto clamp = [](float& f) {
    if (f < -1e7f) f = -1e7f;
    if (f > 1e7f) f = 1e7f;
  };
  clamp(v.x);
  clamp(v.y);
  clamp(v.z);
}

void ReflectVector(Vector& v, float nx, float ny, float nz) {
  // Worked out once before v changes, as all three components need the original dot product.
  float d = 2.0f * (v.x * nx + v.y * ny + v.z * nz);
  v.x -= d * nx;
  v.y -= d * ny;
  v.z -= d * nz;
}

}  // namespace vorlan
