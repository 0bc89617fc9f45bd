/*
 * Bends the points of an object tree around a cylinder or a sphere. WrapObject inverts the unit
 * box matrix once for the whole walk, and WrapPoint's global result goes back through the inverse
 * that MoveWorldPoints hands over with each point.
 */
#include "geometry/functions/wrap.h"

#include <cmath>

#include "geometry/functions/group_box.h"
#include "geometry/functions/modelling_settings.h"
#include "platform/math/matrix.h"

namespace vorlan {

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

Vector WrapPoint(const Vector& g, const Matrix& boxInverse, const Matrix& unitBox, const Matrix& unitInverse,
                 const WrapSettings& s) {
  Vector n, l;
  Vector::MulMatrixTo(n, g, boxInverse);
  Vector::MulMatrixTo(l, g, unitInverse);
  // 0 at the box's left side, 1 at its right.
  const float f = (n.x + 1.0f) / 2.0f;
  // Greater depth lies nearer the axis: with radius 200, l.z = 30 gives 170 and l.z = -30 gives
  // 230.
  const float r = s.radius - l.z;
  // The half turn puts longitude 0 at -x, since cos(pi) = -1.
  const float longitude = s.longitudeStart + (s.longitudeEnd - s.longitudeStart) * f + kPi;
  Vector q;
  if (s.mode == WRAP_CYLINDRICAL) {
    q = Vector(r * std::cos(longitude), l.y, r * std::sin(longitude));
  } else {
    const float latitude = s.latitudeStart + (n.y + 1.0f) / 2.0f * (s.latitudeEnd - s.latitudeStart);
    q = Vector(r * std::cos(longitude) * std::cos(latitude), r * std::sin(latitude),
               r * std::sin(longitude) * std::cos(latitude));
  }
  Vector step;
  q.Add(RealMulVector(step, f, s.movement));
  Vector out;
  return Vector::MulMatrixTo(out, q, unitBox);
}

void WrapObject(SceneObject* root, const Matrix& boxInverse, const Matrix& unitBox, const WrapSettings& settings) {
  Matrix unitInverse;
  MatrixInvert(unitInverse, unitBox);
  MoveWorldPoints(root, [&](Vector& p, const Vector& g, const Matrix& inverse) {
    Vector::MulMatrixTo(p, WrapPoint(g, boxInverse, unitBox, unitInverse, settings), inverse);
  });
}

}  // namespace vorlan
