/*
 * Computes with affine transforms in which a point's image is the offset plus the three axes, each
 * times the point's component. Object matrices enter as floats through LocalMatrix and are
 * multiplied up the chain of parents by GlobalMatrix. Invert leads back from world to local
 * coordinates, and ToMatrix narrows a finished result to floats.
 */
#include "managers/coordinates/coordinates_matrix.h"

#include <cmath>
#include <initializer_list>

#include "platform/math/rotation.h"
#include "scene/scene_object.h"

namespace vorlan {

DVec3 ToD(const Vector& v) {
  return {v.x, v.y, v.z};
}

Vector ToF(const DVec3& v) {
  return Vector(float(v.x), float(v.y), float(v.z));
}

double Length(const DVec3& v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

DMatrix::DMatrix(const Matrix& m)
    : offset(ToD(m.offset)), v1(ToD(m.v1)), v2(ToD(m.v2)), v3(ToD(m.v3)) {}

Matrix DMatrix::ToMatrix() const {
  return Matrix(ToF(offset), ToF(v1), ToF(v2), ToF(v3));
}

// Leaves the offset out, which is right for axes and differences between points but not for
// positions.
DVec3 MulDirection(const DMatrix& m, const DVec3& d) {
  return {d.x * m.v1.x + d.y * m.v2.x + d.z * m.v3.x, d.x * m.v1.y + d.y * m.v2.y + d.z * m.v3.y,
          d.x * m.v1.z + d.y * m.v2.z + d.z * m.v3.z};
}

DVec3 MulPoint(const DMatrix& m, const DVec3& p) {
  const DVec3 d = MulDirection(m, p);
  return {d.x + m.offset.x, d.y + m.offset.y, d.z + m.offset.z};
}

// The offset of b is a position and so also takes a's offset, while its axes are only turned and
// scaled. Two translations by (1, 0, 0) and (0, 2, 0) give (1, 2, 0).
DMatrix Mul(const DMatrix& a, const DMatrix& b) {
  DMatrix out;
  out.offset = MulPoint(a, b.offset);
  out.v1 = MulDirection(a, b.v1);
  out.v2 = MulDirection(a, b.v2);
  out.v3 = MulDirection(a, b.v3);
  return out;
}

// The result is built in a local matrix and copied last, so out may be the same matrix as m.
bool Invert(const DMatrix& m, DMatrix* out) {
  // Axes as the columns of A; the inverse is adj(A) / det(A).
  const double a11 = m.v1.x, a12 = m.v2.x, a13 = m.v3.x;
  const double a21 = m.v1.y, a22 = m.v2.y, a23 = m.v3.y;
  const double a31 = m.v1.z, a32 = m.v2.z, a33 = m.v3.z;
  // These cofactors serve both the determinant and the first axis of the inverse. For a scaling by
  // 2, 4 and 5, c11 is 20 and det is 40, which gives 0.5.
  const double c11 = a22 * a33 - a23 * a32;
  const double c12 = a23 * a31 - a21 * a33;
  const double c13 = a21 * a32 - a22 * a31;
  const double det = a11 * c11 + a12 * c12 + a13 * c13;
  // Below this the inverse's axes would exceed what a float holds sensibly.
  if (!std::isfinite(det) || std::fabs(det) < 1e-24) return false;
  DMatrix r;
  r.v1 = {c11 / det, c12 / det, c13 / det};
  r.v2 = {(a13 * a32 - a12 * a33) / det, (a11 * a33 - a13 * a31) / det,
          (a12 * a31 - a11 * a32) / det};
  r.v3 = {(a12 * a23 - a13 * a22) / det, (a13 * a21 - a11 * a23) / det,
          (a11 * a22 - a12 * a21) / det};
  // Solving p = A q + o for q gives the inverse of A times p minus the inverse of A times o, hence
  // the negated offset.
  const DVec3 o = MulDirection(r, m.offset);
  r.offset = {-o.x, -o.y, -o.z};
  *out = r;
  return true;
}

DMatrix Translation(const DVec3& offset) {
  DMatrix m;
  m.offset = offset;
  return m;
}

DMatrix Scaling(const DVec3& s) {
  return ScaleAxes(DMatrix(), s);
}

DMatrix Rotation(const DVec3& hpb) {
  // The angles pass through floats here, so a rotation has float precision only.
  Matrix r;
  HpbToMatrix(r, float(hpb.x), float(hpb.y), float(hpb.z));
  return DMatrix(r);
}

// Equals m times Scaling(s): the scale acts along m's own axes. A zero component makes the result
// impossible to invert.
DMatrix ScaleAxes(const DMatrix& m, const DVec3& s) {
  DMatrix out = m;
  out.v1 = {m.v1.x * s.x, m.v1.y * s.x, m.v1.z * s.x};
  out.v2 = {m.v2.x * s.y, m.v2.y * s.y, m.v2.z * s.y};
  out.v3 = {m.v3.x * s.z, m.v3.y * s.z, m.v3.z * s.z};
  return out;
}

DVec3 AxisLengths(const DMatrix& m) {
  return {Length(m.v1), Length(m.v2), Length(m.v3)};
}

bool IsFinite(const Matrix& m) {
  for (const Vector* v : {&m.offset, &m.v1, &m.v2, &m.v3}) {
    if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z)) return false;
  }
  return true;
}

DMatrix LocalMatrix(const SceneObject* object) {
  Matrix m;
  return DMatrix(object->GetLocalMatrix(m));
}

DMatrix GlobalMatrix(const SceneObject* object) {
  DMatrix g = LocalMatrix(object);
  // Each ancestor is multiplied on the left, so the object's own matrix is applied first and the
  // root's last.
  for (const SceneObject* up = object->GetUp(); up; up = up->GetUp()) g = Mul(LocalMatrix(up), g);
  return g;
}

DMatrix ParentMatrix(const SceneObject* object) {
  const SceneObject* parent = object->GetUp();
  return parent ? GlobalMatrix(parent) : DMatrix();
}

}  // namespace vorlan
