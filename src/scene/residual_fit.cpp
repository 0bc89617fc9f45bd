#include "scene/residual_fit.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vorlan {

namespace {

// The float n representable steps away from x.
float FloatSteps(float x, int32_t n) {
  for (; n > 0; --n) x = std::nextafter(x, FLT_MAX);
  for (; n < 0; ++n) x = std::nextafter(x, -FLT_MAX);
  return x;
}

bool VectorSameBitsAs(const Vector& a, const Vector& b) {
  const float x[3] = {a.x, a.y, a.z}, y[3] = {b.x, b.y, b.z};
  return std::memcmp(x, y, sizeof x) == 0;
}

// The local axis that a residual axis gives, rounded as GetLocalMatrix rounds it.
Vector LocalAxis(const Matrix& turn, const Vector& residual, float scale) {
  Vector v;
  Vector::MulMatrixDirection(v, residual, turn);
  v.Scale(scale);
  return v;
}

// How many float steps two vectors lie apart, summed over their components.
int64_t StepsApart(const Vector& a, const Vector& b) {
  auto ordered = [](float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits < 0 ? int64_t(INT32_MIN) - bits : int64_t(bits);
  };
  return std::llabs(ordered(a.x) - ordered(b.x)) + std::llabs(ordered(a.y) - ordered(b.y)) +
         std::llabs(ordered(a.z) - ordered(b.z));
}

}  // namespace

bool FitResidualAxis(const Matrix& turn, float scale, const Vector& wanted, Vector& residual) {
  const Vector* columns[3] = {&turn.v1, &turn.v2, &turn.v3};
  // The residual moved by the inverse turn (its transpose) of an error of the axis.
  auto corrected = [&](const double r[3], const double e[3], double out[3]) {
    for (int32_t k = 0; k < 3; ++k) {
      const Vector& c = *columns[k];
      out[k] = r[k] + (c.x * e[0] + c.y * e[1] + c.z * e[2]) / scale;
    }
  };
  // Steps that carry the rounding error in double, so that corrections below a
  // float's step add up.
  constexpr int32_t kSteps = 8;
  double exact[3] = {residual.x, residual.y, residual.z};
  Vector best = residual;
  int64_t bestGap = StepsApart(LocalAxis(turn, residual, scale), wanted);
  for (int32_t step = 0; step < kSteps && bestGap > 0; ++step) {
    const Vector got = LocalAxis(turn, residual, scale);
    const double e[3] = {double(wanted.x) - got.x, double(wanted.y) - got.y, double(wanted.z) - got.z};
    corrected(exact, e, exact);
    residual = Vector(float(exact[0]), float(exact[1]), float(exact[2]));
    const int64_t gap = StepsApart(LocalAxis(turn, residual, scale), wanted);
    if (gap < bestGap) {
      bestGap = gap;
      best = residual;
    }
  }
  // Then a walk to the nearest neighbour while that comes closer.
  const double unit[3] = {double(FloatSteps(wanted.x, 1)) - wanted.x, double(FloatSteps(wanted.y, 1)) - wanted.y,
                          double(FloatSteps(wanted.z, 1)) - wanted.z};
  // Four moves at most: more found no more exact axes among random sheared
  // placements, and a matrix that fits nothing (garbage in a file) stays near
  // 0.3 ms.
  constexpr int32_t kReach = 1;
  constexpr int32_t kWalk = 4;
  for (int32_t walk = 0; walk < kWalk && bestGap > 0; ++walk) {
    const Vector from = best;
    const double r[3] = {from.x, from.y, from.z};
    constexpr int32_t kHalves = 5;  // shifts of -1 to 1 of the axis's float steps, by halves
    for (int32_t d = 0; d < kHalves * kHalves * kHalves && bestGap > 0; ++d) {
      const double e[3] = {(d % kHalves - 2) * 0.5 * unit[0], (d / kHalves % kHalves - 2) * 0.5 * unit[1],
                           (d / (kHalves * kHalves) - 2) * 0.5 * unit[2]};
      double moved[3];
      corrected(r, e, moved);
      const Vector aimed{float(moved[0]), float(moved[1]), float(moved[2])};
      constexpr int32_t kSide = 2 * kReach + 1;
      for (int32_t f = 0; f < kSide * kSide * kSide && bestGap > 0; ++f) {
        const Vector candidate(FloatSteps(aimed.x, f % kSide - kReach),
                               FloatSteps(aimed.y, f / kSide % kSide - kReach),
                               FloatSteps(aimed.z, f / (kSide * kSide) - kReach));
        const int64_t gap = StepsApart(LocalAxis(turn, candidate, scale), wanted);
        if (gap < bestGap) {
          bestGap = gap;
          best = candidate;
        }
      }
    }
    if (VectorSameBitsAs(best, from)) break;
  }
  residual = best;
  return bestGap == 0;
}

}  // namespace vorlan
