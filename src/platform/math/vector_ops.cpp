/*
 * Each result is built as a temporary, so VectorSubReal's out may be v itself.
 */
#include "platform/math/vector_ops.h"

namespace vorlan {

Vector& VectorSubReal(Vector& out, const Vector& v, float s) {
  out = Vector(v.x - s, v.y - s, v.z - s);
  return out;
}

Vector& DVectorToVector(Vector& out, const DVector& v) {
  out = Vector(float(v.x), float(v.y), float(v.z));
  return out;
}

}  // namespace vorlan
