#include "filters/kit/axis_angle.h"

#include <algorithm>
#include <cmath>

namespace vorlan {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kNoTurn = 0.001f;

// At exactly half a turn the matrix is symmetric, so its differences name no
// axis; the diagonal gives the components' sizes, the symmetric sums their signs
// relative to the largest.
Vector HalfTurnAxis(const Matrix& m) {
  const double size[3] = {std::sqrt(std::fmax(0.0, (double(m.v1.x) + 1.0) / 2.0)),
                          std::sqrt(std::fmax(0.0, (double(m.v2.y) + 1.0) / 2.0)),
                          std::sqrt(std::fmax(0.0, (double(m.v3.z) + 1.0) / 2.0))};
  // sums[i][j] = 4 a_i a_j for i != j.
  const double xy = double(m.v1.y) + m.v2.x;
  const double xz = double(m.v1.z) + m.v3.x;
  const double yz = double(m.v2.z) + m.v3.y;
  const double sums[3][3] = {{0, xy, xz}, {xy, 0, yz}, {xz, yz, 0}};
  int32_t largest = 0;
  for (int32_t i = 1; i < 3; ++i) {
    if (size[i] > size[largest]) largest = i;
  }
  double axis[3];
  for (int32_t i = 0; i < 3; ++i)
    axis[i] = (i == largest || sums[largest][i] >= 0.0) ? size[i] : -size[i];
  Vector out;
  Vector::Normalized(out, Vector(float(axis[0]), float(axis[1]), float(axis[2])));
  return out;
}

Vector UnitOf(const Vector& v) {
  Vector out;
  return Vector::Normalized(out, v);
}

}  // namespace

void AxesToAxisAngle(Matrix m, Vector* axis, float* angle) {
  Vector::Normalized(m.v1, m.v1);
  Vector::Normalized(m.v2, m.v2);
  Vector::Normalized(m.v3, m.v3);
  const double c = (double(m.v1.x) + m.v2.y + m.v3.z - 1.0) * 0.5;
  float turn = 0.0f;
  if (c <= -1.0) {
    turn = kPi;
  } else if (c < 1.0) {
    turn = float(std::acos(c));
  }
  *angle = turn;
  if (std::fabs(turn) <= kNoTurn || !std::isfinite(turn)) {
    *axis = Vector(0.0f, 1.0f, 0.0f);
    *angle = 0.0f;
    return;
  }
  const Vector differences(m.v2.z - m.v3.y, m.v3.x - m.v1.z, m.v1.y - m.v2.x);
  if (differences.x == 0.0f && differences.y == 0.0f && differences.z == 0.0f) {
    *axis = HalfTurnAxis(m);
    return;
  }
  const float s2 = 2.0f * std::sin(turn);
  Vector::Normalized(*axis, Vector(differences.x / s2, differences.y / s2, differences.z / s2));
}

Matrix AxisAngleToAxes(Vector axis, float angle) {
  Matrix m;
  if (std::fabs(angle) < kNoTurn) return m;
  Vector a;
  Vector::Normalized(a, axis);
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  m.v1 = Vector(c + t * a.x * a.x, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y);
  m.v2 = Vector(t * a.x * a.y + s * a.z, c + t * a.y * a.y, t * a.y * a.z - s * a.x);
  m.v3 = Vector(t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, c + t * a.z * a.z);
  return m;
}

Matrix RegularAxes(const Matrix& m) {
  Vector* axes[3] = {nullptr, nullptr, nullptr};
  Matrix out = m;
  axes[0] = &out.v1, axes[1] = &out.v2, axes[2] = &out.v3;
  constexpr double kFlat = 1e-6;  // of the volume the axes' lengths would span
  const float l1 = Vector::Length(m.v1), l2 = Vector::Length(m.v2), l3 = Vector::Length(m.v3);
  const float longest = std::max({l1, l2, l3});
  Vector cross;
  VectorCross(cross, m.v1, m.v2);
  if (std::fabs(double(VectorDot(cross, m.v3))) > kFlat * double(l1) * double(l2) * double(l3)) return m;
  if (!(longest > 0.0f)) {
    out.v1 = Vector(1, 0, 0), out.v2 = Vector(0, 1, 0), out.v3 = Vector(0, 0, 1);
    return out;
  }
  // Keep the longest axis, then the next one that stands apart from it.
  int32_t keep = 0;
  for (int32_t k = 1; k < 3; ++k) {
    if (Vector::Length(*axes[k]) > Vector::Length(*axes[keep])) keep = k;
  }
  const int32_t next = (keep + 1) % 3, last = (keep + 2) % 3;
  const Vector a = UnitOf(*axes[keep]);
  auto apart = [&](const Vector& v) {
    Vector c;
    VectorCross(c, a, v);
    return double(Vector::Length(c)) > kFlat * double(Vector::Length(v));
  };
  if (!apart(*axes[next]) && !apart(*axes[last])) {
    // Only one direction is left: any two at right angles to it.
    const Vector helper = std::fabs(a.x) < 0.9f ? Vector(1, 0, 0) : Vector(0, 1, 0);
    Vector b, c;
    VectorCross(b, helper, a);
    *axes[next] = UnitOf(b);
    VectorCross(c, a, *axes[next]);
    *axes[last] = UnitOf(c);
    return out;
  }
  // Two directions are left: the third at right angles to both, keeping the
  // turn of the axes where the two given ones allow it.
  if (apart(*axes[next])) {
    VectorCross(cross, *axes[keep], *axes[next]);
    *axes[last] = UnitOf(cross);
  } else {
    VectorCross(cross, *axes[last], *axes[keep]);
    *axes[next] = UnitOf(cross);
  }
  return out;
}


}  // namespace vorlan
