#pragma once
// Refraction at a surface: the bend of a transmitted direction and the share of
// light a dielectric surface reflects.
#include <cstdint>

#include "platform/math/dvector.h"
#include "platform/math/vector.h"

namespace vorlan {

// Reflectance for unpolarised light arriving along direction at a surface with
// that normal, from a medium of index na into one of index nb (Cook and
// Torrance's form of the exact equations); 1 under total internal reflection.
double Fresnel(const DVector& direction, const Vector& normal, double na, double nb);

// Bends the direction in place for the ratio of indices eta = n(from) / n(into);
// the normal may face either side. 0 with the direction kept under total internal
// reflection, else 1. The neighbour directions of ray differentials bend in float.
int32_t BendDirection(DVector& direction, const DVector& normal, double eta);
int32_t BendDirection(Vector& direction, const Vector& normal, float eta);

}  // namespace vorlan
