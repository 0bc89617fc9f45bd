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

// A sine below this at a cosine near -1 is half a turn: float axes turned by
// half a turn about an axis show differences of about this size from the
// rounding of sin(pi) alone, so the turn's sense and its last places would be
// the rounding's. Written as exactly half a turn, files read back and written
// again keep their numbers.
constexpr double kHalfTurnSine = 3e-7;
// Components of a half turn's axis below this are the rounding of the axes'
// floats (about 1e-7 here), not part of the axis.
constexpr double kHalfTurnAxisRounding = 1e-6;

// Half a turn's axis: its largest component (positive: at half a turn either
// sense is the same turn) from the diagonal, the others from the symmetric sums,
// which keep small components to the rounding of the axes.
Vector SettledHalfTurnAxis(const Matrix& m) {
  const double diagonal[3] = {m.v1.x, m.v2.y, m.v3.z};
  const double sums[3][3] = {{0, double(m.v1.y) + m.v2.x, double(m.v1.z) + m.v3.x},
                             {double(m.v1.y) + m.v2.x, 0, double(m.v2.z) + m.v3.y},
                             {double(m.v1.z) + m.v3.x, double(m.v2.z) + m.v3.y, 0}};
  int32_t largest = 0;
  for (int32_t i = 1; i < 3; ++i) {
    if (diagonal[i] > diagonal[largest]) largest = i;
  }
  // diagonal = 2 a^2 - 1 and sums[i][j] = 4 a_i a_j at half a turn.
  double a[3];
  a[largest] = std::sqrt(std::fmax(0.0, (diagonal[largest] + 1.0) / 2.0));
  for (int32_t j = 0; j < 3; ++j) {
    if (j == largest) continue;
    a[j] = a[largest] > 0.0 ? sums[largest][j] / (4.0 * a[largest]) : 0.0;
    if (std::fabs(a[j]) < kHalfTurnAxisRounding) a[j] = 0.0;
  }
  if (!(a[largest] > 0.0)) a[largest] = 1.0;
  Vector out;
  Vector::Normalized(out, Vector(float(a[0]), float(a[1]), float(a[2])));
  return out;
}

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
  if (c < kNearHalfTurn && sine < kHalfTurnSine) {
    *axis = SettledHalfTurnAxis(m);
    *angle = kPi;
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

Matrix AxisAngleToAxes(Vector axis, float angle) {
  Matrix m;
  if (angle == 0.0f) return m;
  Vector a;
  Vector::Normalized(a, axis);
  // Half a turn is exactly that (sin(pi) in floats is not 0).
  const bool half = std::fabs(angle) == kPi;
  const float c = half ? -1.0f : std::cos(angle), s = half ? 0.0f : std::sin(angle), t = 1.0f - c;
  m.v1 = Vector(c + t * a.x * a.x, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y);
  m.v2 = Vector(t * a.x * a.y + s * a.z, c + t * a.y * a.y, t * a.y * a.z - s * a.x);
  m.v3 = Vector(t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, c + t * a.z * a.z);
  return m;
}

}  // namespace vorlan
