/*
 * Displaces points by the product of two configurable one-dimensional functions. Each global point
 * is taken into box coordinates, from which the mode derives two parameters and a direction. The
 * resulting global displacement is turned into the object's own coordinates, scaled by the
 * amplitude and added. The matrices and settings stay the same for the whole walk, so each point's
 * move depends only on its own global position.
 */
#include "geometry/functions/deform.h"

#include <cmath>

#include "geometry/functions/group_box.h"
#include "geometry/functions/modelling_settings.h"
#include "platform/math/matrix.h"

namespace vorlan {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kTenTurns = 62.8318530718f;

// The angle of (a, b) around the origin as a fraction of a turn.
float AngleFraction(float a, float b, float rho) {
  // Rounding can push the quotient just past 1 or -1, where acos would give NaN, so both ends are
  // handled apart.
  const float c = a / rho;
  const float alpha = c >= 1.0f ? 0.0f : c <= -1.0f ? kPi : std::acos(c);
  const float fraction = alpha / kTwoPi;
  // acos covers only half a turn, so a negative b takes the other half: a = 0 gives 0.25 for b = 1
  // and 0.75 for b = -1.
  return b < 0.0f ? 1.0f - fraction : fraction;
}

// The angle in the xz plane as a fraction of a turn. atan alone repeats every half turn, so the
// sign of x picks the half: (-1, 0) gives 0.5, and (1, -1) gives -0.125, wrapped to 0.875.
float LongitudeFraction(float x, float z) {
  if (x == 0.0f) return z > 0.0f ? 0.25f : 0.75f;
  const float turn = std::atan(z / x) / kTwoPi;
  if (x < 0.0f) return 0.5f + turn;
  return turn < 0.0f ? turn + 1.0f : turn;
}

// The sum of squares without a root, as the function has always had it.
float LatitudeValue(const Vector& n) {
  const float s = n.x * n.x + n.z * n.z;
  if (s == 0.0f) return n.y > 0.0f ? 1.0f : 0.0f;
  return 0.5f + std::atan(n.y / s) / kPi;
}

// Holds references to the caller's matrices and settings, so it must not outlive the DeformObject
// call that builds it.
struct DeformFrame {
  const Matrix& unitBox;
  Matrix unitInverse;
  const Matrix& boxInverse;
  const DeformSettings& settings;
};

// The global displacement of the global point g, before the amplitude.
Vector Displacement(const DeformFrame& frame, const Vector& g) {
  const DeformSettings& s = frame.settings;
  const Matrix& u = frame.unitBox;
  Vector n;
  Vector::MulMatrixTo(n, g, frame.boxInverse);
  // The first function takes t1 and the second t2; a zero from either one leaves the point in
  // place.
  auto product = [&](float t1, float t2) {
    return EvaluateDeformFunction(s, 1, t1) * EvaluateDeformFunction(s, 0, t2);
  };
  auto along = [](const Vector& axis, float f) {
    Vector d;
    return RealMulVector(d, f, axis);
  };
  // The angle feeds the first function and the distance the second. The distance is not limited to
  // 1: at a = b = 1 it is about 1.414.
  auto radial = [&](float a, float b, const Vector& axis) {
    const float rho = std::sqrt(a * a + b * b);
    // The origin of the polar plane has no angle.
    if (rho == 0.0f) return Vector();
    return along(axis, product(AngleFraction(a, b, rho), rho));
  };
  // Dividing by the length makes r a unit direction, so the distance moved does not grow with the
  // distance from the centre.
  auto outward = [&](Vector r, float second) {
    const float length = Vector::Length(r);
    if (length == 0.0f) return Vector();
    return along(r, product(LongitudeFraction(n.x, n.z), second) / length);
  };
  // The plane modes map box coordinates from -1..1 to 0..1, so the box centre gives 0.5 for both
  // parameters; points outside the box go beyond that range.
  switch (s.mode) {
    case DEFORM_XY_PLANE: return along(u.v3, product((n.x + 1) / 2, (n.y + 1) / 2));
    case DEFORM_ZY_PLANE: return along(u.v1, product((n.z + 1) / 2, (n.y + 1) / 2));
    case DEFORM_XZ_PLANE: return along(u.v2, product((n.x + 1) / 2, (n.z + 1) / 2));
    case DEFORM_XY_RADIAL: return radial(n.x, n.y, u.v3);
    case DEFORM_ZY_RADIAL: return radial(n.z, n.y, u.v1);
    case DEFORM_XZ_RADIAL: return radial(n.x, n.z, u.v2);
    case DEFORM_SPHERICAL: {
      Vector r;
      return outward(VectorSub(r, g, u.offset), LatitudeValue(n));
    }
    case DEFORM_CYLINDRICAL: {
      // Away from the box's y axis: the offset in the box's axes without its y part.
      Vector r, local;
      Vector::MulMatrixDirection(local, VectorSub(r, g, u.offset), frame.unitInverse);
      local.y = 0.0f;
      Vector::MulMatrixDirection(r, local, u);
      return outward(r, (n.y + 1) / 2);
    }
    default: return Vector();
  }
}

// Also turns away NaN, which an infinite function value times zero produces.
bool IsFinite(const Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// The phase is taken off before the frequency multiplies: t = 0.75 with phase 0.25 and frequency 2
// gives d = 0.5 and x = 1.
float EvaluateDeformFunction(const DeformSettings& settings, int32_t which, float t) {
  const int32_t type = which ? settings.firstFunction : settings.secondFunction;
  const float d = t - (which ? settings.firstPhase : settings.secondPhase);
  const float x = d * (which ? settings.firstFrequency : settings.secondFrequency);
  switch (type) {
    case DEFORM_ONE: return 1.0f;
    case DEFORM_T: return x;
    case DEFORM_ABS: return std::fabs(x);
    case DEFORM_SQUARE: return x * x;
    case DEFORM_CUBE: return x * x * x;
    case DEFORM_INVERSE: {
      // Zero counts as the positive side, so the value jumps from -1 just below zero to 1 at zero.
      if (x == 0.0f) return 1.0f;
      const float v = 1.0f / x;
      return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v;
    }
    case DEFORM_INVERSE_SQUARE: {
      if (x == 0.0f) return 1.0f;
      const float v = 1.0f / (x * x);
      return v > 1.0f ? 1.0f : v;
    }
    case DEFORM_COS: return std::cos(kTwoPi * x);
    // The fast cosine takes d, so the frequency leaves it alone.
    case DEFORM_WOBBLE: return std::cos(kTenTurns * d) * std::sin(kTwoPi * x);
    case DEFORM_DECREASING: return std::cos(kTenTurns * d) * std::exp(-x);
    case DEFORM_SQRT: return std::sqrt(std::fabs(x));
    case DEFORM_EXP: return std::exp(x);
    case DEFORM_EXP_NEGATIVE: return std::exp(-x);
    case DEFORM_EXP_ABS: return std::exp(std::fabs(x));
    // floor rounds down for negative values too, so -0.25 gives 0.75 and the ramp keeps rising
    // through zero.
    case DEFORM_SAWTOOTH: return x - std::floor(x);
    default: return x;
  }
}

void DeformObject(SceneObject* root, const Matrix& unitBox, const Matrix& boxInverse,
                  const DeformSettings& settings) {
  DeformFrame frame{unitBox, Matrix(), boxInverse, settings};
  // Inverted once here, before the walk, because the cylindrical mode needs it for each point.
  MatrixInvert(frame.unitInverse, unitBox);
  MoveWorldPoints(root, [&](Vector& p, const Vector& g, const Matrix& inverse) {
    Vector move;
    Vector::MulMatrixDirection(move, Displacement(frame, g), inverse);
    // Scaled before the finite test, so an overflow caused by the amplitude is caught as well.
    move.Scale(settings.amplitude);
    // A function that overflowed leaves its point where it was.
    if (!IsFinite(move)) return;
    p.Add(move);
    ClampVector(p);
  });
}

}  // namespace vorlan
