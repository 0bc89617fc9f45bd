/*
 * Composes, inverts, builds and classifies affine matrices. Products and point mapping go through
 * Vector's static functions, while the inverse is worked out here in double and rounded to float
 * at the end. Functions that produce a matrix or vector write it to out and return out, so calls
 * can be nested.
 */
#include "platform/math/matrix.h"

#include <cmath>
#include <cstring>

namespace vorlan {

void Matrix::SetIdentity() {
  *this = Matrix();
}

Matrix& MatrixMul(Matrix& out, const Matrix& a, const Matrix& b) {
  // Formed in a temporary: out may be a or b.
  Matrix r;
  // b's offset is a point and picks up a's offset; its axes are directions and must not.
  Vector::MulMatrixTo(r.offset, b.offset, a);
  Vector::MulMatrixDirection(r.v1, b.v1, a);
  Vector::MulMatrixDirection(r.v2, b.v2, a);
  Vector::MulMatrixDirection(r.v3, b.v3, a);
  out = r;
  return out;
}

Vector& MatrixMulVector(Vector& out, const Matrix& m, const Vector& p) {
  return Vector::MulMatrixTo(out, p, m);
}

Matrix& MatrixInvert(Matrix& out, const Matrix& m) {
  // Axes as columns of a 3x3 matrix A; the inverse is adj(A) / det(A).
  double a11 = m.v1.x, a12 = m.v2.x, a13 = m.v3.x;
  double a21 = m.v1.y, a22 = m.v2.y, a23 = m.v3.y;
  double a31 = m.v1.z, a32 = m.v2.z, a33 = m.v3.z;
  // These three cofactors serve twice: for the determinant and, divided by it, as the first column
  // of the inverse.
  double c11 = a22 * a33 - a23 * a32;
  double c12 = a23 * a31 - a21 * a33;
  double c13 = a21 * a32 - a22 * a31;
  double det = a11 * c11 + a12 * c12 + a13 * c13;
  // Only an exact zero is caught, as with axes (1, 2, 3), (2, 4, 6), (0, 0, 1): 4 - 4 + 0.
  if (det == 0.0) {
    out.SetIdentity();
    return out;
  }
  double i11 = c11 / det;
  double i12 = (a13 * a32 - a12 * a33) / det;
  double i13 = (a12 * a23 - a13 * a22) / det;
  double i21 = c12 / det;
  double i22 = (a11 * a33 - a13 * a31) / det;
  double i23 = (a13 * a21 - a11 * a23) / det;
  double i31 = c13 / det;
  double i32 = (a12 * a31 - a11 * a32) / det;
  double i33 = (a11 * a22 - a12 * a21) / det;
  double ox = m.offset.x, oy = m.offset.y, oz = m.offset.z;
  Matrix r;
  r.v1 = Vector(float(i11), float(i21), float(i31));
  r.v2 = Vector(float(i12), float(i22), float(i32));
  r.v3 = Vector(float(i13), float(i23), float(i33));
  // The inverse maps p to A^-1 (p - offset), so its own offset is -A^-1 offset: scaling by 2 with
  // offset (4, 0, 0) gives (-2, 0, 0).
  r.offset = Vector(float(-(i11 * ox + i12 * oy + i13 * oz)),
                    float(-(i21 * ox + i22 * oy + i23 * oz)),
                    float(-(i31 * ox + i32 * oy + i33 * oz)));
  out = r;
  return out;
}

Matrix& MatrixTranslation(Matrix& out, const Vector& offset) {
  out.SetIdentity();
  out.offset = offset;
  return out;
}

Matrix& MatrixScaling(Matrix& out, const Vector& s) {
  out = Matrix(Vector(), Vector(s.x, 0, 0), Vector(0, s.y, 0), Vector(0, 0, s.z));
  return out;
}

// A positive angle turns +y towards -z.
Matrix& MatrixRotX(Matrix& out, float a) {
  float c = std::cos(a), s = std::sin(a);
  out = Matrix(Vector(), Vector(1, 0, 0), Vector(0, c, -s), Vector(0, s, c));
  return out;
}

// A positive angle turns +x towards +z, and +z towards -x.
Matrix& MatrixRotY(Matrix& out, float a) {
  float c = std::cos(a), s = std::sin(a);
  out = Matrix(Vector(), Vector(c, 0, s), Vector(0, 1, 0), Vector(-s, 0, c));
  return out;
}

// A positive angle turns +x towards -y.
Matrix& MatrixRotZ(Matrix& out, float a) {
  float c = std::cos(a), s = std::sin(a);
  out = Matrix(Vector(), Vector(c, -s, 0), Vector(s, c, 0), Vector(0, 0, 1));
  return out;
}

// The axes are not normalised, so the limit depends on their lengths: at length 10 the cosine must
// stay below 0.0001.
int32_t MatrixIsOrthogonal(const Matrix& m) {
  // Absolute values: a sheared matrix has large negative dot products too.
  return std::fabs(VectorDot(m.v1, m.v2)) < 0.01f && std::fabs(VectorDot(m.v1, m.v3)) < 0.01f &&
                 std::fabs(VectorDot(m.v2, m.v3)) < 0.01f
             ? 1
             : 0;
}

int32_t MatrixIsUniform(const Matrix& m) {
  if (!MatrixIsOrthogonal(m)) return 0;
  float l1 = Vector::Length(m.v1), l2 = Vector::Length(m.v2), l3 = Vector::Length(m.v3);
  return std::fabs(l1 - l2) < 0.01f && std::fabs(l2 - l3) < 0.01f ? 1 : 0;
}

// Comparing bytes differs from ==: 0 and -0 count as different, and NaNs with equal bits as the
// same.
bool MatrixSameBits(const Matrix& a, const Matrix& b) {
  const Vector* left[] = {&a.offset, &a.v1, &a.v2, &a.v3};
  const Vector* right[] = {&b.offset, &b.v1, &b.v2, &b.v3};
  for (int32_t i = 0; i < 4; ++i) {
    const float x[] = {left[i]->x, left[i]->y, left[i]->z};
    const float y[] = {right[i]->x, right[i]->y, right[i]->z};
    if (std::memcmp(x, y, sizeof x) != 0) return false;
  }
  return true;
}

}  // namespace vorlan
