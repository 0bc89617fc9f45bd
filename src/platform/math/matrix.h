#pragma once
// An offset and three axes. A point p maps to offset + p.x v1 + p.y v2 + p.z v3;
// a direction maps without the offset.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

struct Matrix {
  Vector offset;
  Vector v1{1.0f, 0.0f, 0.0f};
  Vector v2{0.0f, 1.0f, 0.0f};
  Vector v3{0.0f, 0.0f, 1.0f};

  // The identity.
  Matrix() = default;
  Matrix(const Vector& offset, const Vector& v1, const Vector& v2, const Vector& v3)
      : offset(offset), v1(v1), v2(v2), v3(v3) {}

  void SetIdentity();
};

static_assert(sizeof(Matrix) == 48, "Matrix is twelve packed floats");

// m applied to v as a direction (without the offset) and as a point; what
// Vector::MulMatrixDirection and Vector::MulMatrixTo give. Inline for loops
// that map every point of a mesh.
inline Vector MatrixDirectionOf(const Matrix& m, const Vector& v) {
  return Vector(v.x * m.v1.x + v.y * m.v2.x + v.z * m.v3.x,
                v.x * m.v1.y + v.y * m.v2.y + v.z * m.v3.y,
                v.x * m.v1.z + v.y * m.v2.z + v.z * m.v3.z);
}
inline Vector MatrixPointOf(const Matrix& m, const Vector& p) {
  const Vector d = MatrixDirectionOf(m, p);
  return Vector(m.offset.x + d.x, m.offset.y + d.y, m.offset.z + d.z);
}

// out = a b: applies b first, then a. out may be a or b.
Matrix& MatrixMul(Matrix& out, const Matrix& a, const Matrix& b);
// out = m applied to p as a point.
Vector& MatrixMulVector(Vector& out, const Matrix& m, const Vector& p);
// The inverse; a determinant of exactly 0 gives the identity. out may be m.
Matrix& MatrixInvert(Matrix& out, const Matrix& m);

Matrix& MatrixTranslation(Matrix& out, const Vector& offset);
Matrix& MatrixScaling(Matrix& out, const Vector& s);
Matrix& MatrixRotX(Matrix& out, float a);
Matrix& MatrixRotY(Matrix& out, float a);
Matrix& MatrixRotZ(Matrix& out, float a);

// 1 when the axes are pairwise perpendicular within 0.01.
int32_t MatrixIsOrthogonal(const Matrix& m);
// 1 when orthogonal and the three axes have the same length within 0.01; the
// renderer then traces a sphere object as an exact sphere.
int32_t MatrixIsUniform(const Matrix& m);
// True when every float of the two matrices has the same bits. Readers use it to
// keep a stored matrix that its placement values already give, rather than
// decomposing it again and rounding the placement at every load.
bool MatrixSameBits(const Matrix& a, const Matrix& b);

}  // namespace vorlan
