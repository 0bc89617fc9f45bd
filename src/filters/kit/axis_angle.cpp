#include "filters/kit/axis_angle.h"

#include <algorithm>
#include <cmath>

namespace vorlan {

namespace {

constexpr float kPi = 3.1415927f;
// Below this acos loses the angle's digits; the sine then gives it.
constexpr float kSmallTurn = 0.001f;
// A sine below this is the rounding of an unturned matrix's floats.
constexpr double kNoTurn = 1e-6;
// Cosine below which (a turn of more than about 154 degrees) the axis from the
// differences alone loses digits.
constexpr double kNearHalfTurn = -0.9;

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

// Near half a turn the differences are about as small as their rounding, so
// the axis comes from the diagonal (its largest component, signed by the
// differences) and the symmetric sums; the angle from its sine and cosine.
void NearHalfTurn(const Matrix& m, double c, double sine, const Vector& differences, Vector* axis, float* angle) {
  const double t = 1.0 - c;
  const double diagonal[3] = {m.v1.x, m.v2.y, m.v3.z};
  const double sums[3][3] = {{0, double(m.v1.y) + m.v2.x, double(m.v1.z) + m.v3.x},
                             {double(m.v1.y) + m.v2.x, 0, double(m.v2.z) + m.v3.y},
                             {double(m.v1.z) + m.v3.x, double(m.v2.z) + m.v3.y, 0}};
  const double signs[3] = {differences.x, differences.y, differences.z};
  int32_t largest = 0;
  for (int32_t i = 1; i < 3; ++i) {
    if (diagonal[i] > diagonal[largest]) largest = i;
  }
  double a[3];
  const double size = std::sqrt(std::fmax(0.0, (diagonal[largest] - c) / t));
  a[largest] = signs[largest] < 0.0 ? -size : size;
  for (int32_t j = 0; j < 3; ++j) {
    // sums[i][j] = 2 t a_i a_j for i != j.
    if (j != largest) a[j] = size > 0.0 ? sums[largest][j] / (2.0 * t * a[largest]) : 0.0;
  }
  Vector::Normalized(*axis, Vector(float(a[0]), float(a[1]), float(a[2])));
  *angle = float(std::atan2(sine, c));
}

bool IsUnit(const Vector& v) { return std::fabs(Vector::Length(v) - 1.0f) < 1e-3f; }

// u = a x b, normalised; false when a and b are parallel.
bool CrossUnit(Vector& u, const Vector& a, const Vector& b) {
  Vector c;
  Vector::Normalized(u, VectorCross(c, a, b));
  return IsUnit(u);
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
  const Vector differences(m.v2.z - m.v3.y, m.v3.x - m.v1.z, m.v1.y - m.v2.x);
  // The sine of the turn: half the differences' length.
  const double sine = 0.5 * std::sqrt(double(differences.x) * differences.x +
                                      double(differences.y) * differences.y +
                                      double(differences.z) * differences.z);
  if (std::fabs(turn) <= kSmallTurn || !std::isfinite(turn)) {
    // A small turn still moves far children: its angle from the sine, its axis
    // along the differences.
    if (!(sine > kNoTurn) || !std::isfinite(sine) || !std::isfinite(c)) {
      *axis = Vector(0.0f, 1.0f, 0.0f);
      *angle = 0.0f;
      return;
    }
    Vector::Normalized(*axis, differences);
    *angle = float(std::atan2(sine, c));
    return;
  }
  if (differences.x == 0.0f && differences.y == 0.0f && differences.z == 0.0f) {
    *axis = HalfTurnAxis(m);
    return;
  }
  if (c < kNearHalfTurn) {
    NearHalfTurn(m, c, sine, differences, axis, angle);
    return;
  }
  const float s2 = 2.0f * std::sin(turn);
  Vector::Normalized(*axis, Vector(differences.x / s2, differences.y / s2, differences.z / s2));
}

bool IsUnturned(const Matrix& m, float tolerance) {
  const Matrix identity;
  auto near = [tolerance](const Vector& a, const Vector& b) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
  };
  return near(m.v1, identity.v1) && near(m.v2, identity.v2) && near(m.v3, identity.v3);
}

Matrix AxisAngleToAxes(Vector axis, float angle) {
  Matrix m;
  if (angle == 0.0f) return m;
  Vector a;
  Vector::Normalized(a, axis);
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  m.v1 = Vector(c + t * a.x * a.x, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y);
  m.v2 = Vector(t * a.x * a.y + s * a.z, c + t * a.y * a.y, t * a.y * a.z - s * a.x);
  m.v3 = Vector(t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, c + t * a.z * a.z);
  return m;
}

bool CompleteFrame(Vector& u1, Vector& u2, Vector& u3) {
  Vector* u[3] = {&u1, &u2, &u3};
  int32_t present = 0, first = -1;
  for (int32_t i = 0; i < 3; ++i) {
    if (IsUnit(*u[i])) {
      ++present;
      if (first < 0) first = i;
    }
  }
  if (present == 3) return false;
  if (present == 2) {
    // The missing axis is the cross product of the two others, in cyclic order.
    for (int32_t i = 0; i < 3; ++i) {
      if (!IsUnit(*u[i]) && CrossUnit(*u[i], *u[(i + 1) % 3], *u[(i + 2) % 3])) return true;
    }
    // The two are parallel: as if one axis were left.
    for (int32_t i = 0; i < 3; ++i) {
      if (!IsUnit(*u[i])) continue;
      first = i;
      break;
    }
  }
  if (present == 0) {
    u1 = Vector(1, 0, 0);
    u2 = Vector(0, 1, 0);
    u3 = Vector(0, 0, 1);
    return true;
  }
  // One axis: the next one as near its own direction as it can be, so an
  // unturned object stays unturned, the last from the two.
  const Vector& a = *u[first];
  Vector& b = *u[(first + 1) % 3];
  for (int32_t hint = 0; hint < 3; ++hint) {
    const int32_t axis = ((first + 1) % 3 + hint) % 3;
    const Vector e(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
    Vector along, rest;
    VectorSub(rest, e, VectorMulReal(along, a, VectorDot(e, a)));
    Vector::Normalized(b, rest);
    if (IsUnit(b)) break;
  }
  CrossUnit(*u[(first + 2) % 3], a, b);
  return true;
}

Matrix RegularAxes(const Matrix& m) {
  constexpr double kFlat = 1e-6;  // of the volume the axes' lengths would span
  const float lengths[3] = {Vector::Length(m.v1), Vector::Length(m.v2), Vector::Length(m.v3)};
  Vector cross;
  VectorCross(cross, m.v1, m.v2);
  if (std::fabs(double(VectorDot(cross, m.v3))) > kFlat * double(lengths[0]) * double(lengths[1]) * double(lengths[2]))
    return m;
  // Keep the longest axis and the next one that stands apart from it; with
  // two directions left the third is lost even where it has a length.
  const Vector* given[3] = {&m.v1, &m.v2, &m.v3};
  int32_t keep = 0;
  for (int32_t k = 1; k < 3; ++k) {
    if (lengths[k] > lengths[keep]) keep = k;
  }
  Vector u[3];
  if (lengths[keep] > 0.0f) Vector::Normalized(u[keep], *given[keep]);
  auto apart = [&](int32_t k) {
    Vector c;
    VectorCross(c, u[keep], *given[k]);
    return double(Vector::Length(c)) > kFlat * double(lengths[k]);
  };
  const int32_t next = (keep + 1) % 3, last = (keep + 2) % 3;
  if (lengths[keep] > 0.0f && apart(next)) {
    Vector::Normalized(u[next], *given[next]);
  } else if (lengths[keep] > 0.0f && apart(last)) {
    Vector::Normalized(u[last], *given[last]);
  }
  const bool kept[3] = {IsUnit(u[0]), IsUnit(u[1]), IsUnit(u[2])};
  CompleteFrame(u[0], u[1], u[2]);
  Matrix out = m;
  Vector* axes[3] = {&out.v1, &out.v2, &out.v3};
  for (int32_t k = 0; k < 3; ++k) {
    if (!kept[k]) *axes[k] = u[k];
  }
  return out;
}


}  // namespace vorlan
