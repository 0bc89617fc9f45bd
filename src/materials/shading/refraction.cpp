/*
 * Bends directions with one template behind the double and float overloads, and computes
 * reflectance separately in double. Both work from the cosine between direction and normal, so
 * both vectors must have unit length. Bend writes to d only after its test for total reflection,
 * so a refused direction is left untouched.
 */
#include "materials/shading/refraction.h"

#include <cmath>

namespace vorlan {
namespace {

template <typename V, typename Real>
int32_t Bend(V& d, const V& n, Real eta) {
  const Real c = -(d.x * n.x + d.y * n.y + d.z * n.z);
  const Real k = Real(1) - eta * eta * (Real(1) - c * c);
  // Also false for NaN: such a direction stays as it was.
  if (!(k >= Real(0))) return 0;
  const Real root = std::sqrt(k);
  // The root takes its sign from the side the normal faces, so at eta 1 t is 0 for either side.
  const Real t = c > Real(0) ? eta * c - root : eta * c + root;
  d.x = eta * d.x + t * n.x;
  d.y = eta * d.y + t * n.y;
  d.z = eta * d.z + t * n.z;
  return 1;
}

}  // namespace

double Fresnel(const DVector& direction, const Vector& normal, double na, double nb) {
  const double r = na / nb;
  double c = direction.x * normal.x + direction.y * normal.y + direction.z * normal.z;
  if (1.0 - r * r * (1.0 - c * c) < 0.0) return 1.0;
  const double g = std::sqrt(c * c + 1.0 / (r * r) - 1.0);
  c = std::fabs(c);
  // Equal indices at a grazing angle: nothing passes either way.
  if (g + c == 0.0) return 1.0;
  const double a = (g - c) / (g + c);
  const double b = (c * (g + c) - 1.0) / (c * (g - c) + 1.0);
  return 0.5 * a * a * (1.0 + b * b);
}

int32_t BendDirection(DVector& direction, const DVector& normal, double eta) {
  return Bend(direction, normal, eta);
}

int32_t BendDirection(Vector& direction, const Vector& normal, float eta) {
  return Bend(direction, normal, eta);
}

}  // namespace vorlan
