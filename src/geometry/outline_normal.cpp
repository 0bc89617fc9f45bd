/*
 * Adds one term per edge of the loop in double precision and normalizes the total, so that no
 * single corner decides the direction.
 */
#include "geometry/outline_normal.h"

namespace vorlan {

Vector ComputeOutlineNormal(const Vector* points, int32_t count) {
  double nx = 0.0, ny = 0.0, nz = 0.0;
  for (int32_t i = 0; points && i < count; ++i) {
    const Vector& a = points[i];
    const Vector& b = points[i + 1 == count ? 0 : i + 1];
    nx += (double(a.y) - b.y) * (double(a.z) + b.z);
    ny += (double(a.z) - b.z) * (double(a.x) + b.x);
    // The unit square (0,0), (1,0), (1,1), (0,1) in the xy plane gives nz 2, twice its area, and
    // the normal (0, 0, 1).
    nz += (double(a.x) - b.x) * (double(a.y) + b.y);
  }
  if (nx == 0.0 && ny == 0.0 && nz == 0.0) return Vector(1.0f, 0.0f, 0.0f);
  Vector out;
  return Vector::Normalized(out, Vector(float(nx), float(ny), float(nz)));
}

Vector& ComputeOutlineNormal(Vector& out, const Vector* points, int32_t count) {
  out = ComputeOutlineNormal(points, count);
  return out;
}

}  // namespace vorlan
