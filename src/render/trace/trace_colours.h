#pragma once
// Small colour sums of the tracer and the line loop.
#include "platform/math/vector.h"

namespace vorlan {

inline Vector Mul(const Vector& a, const Vector& b) { return Vector(a.x * b.x, a.y * b.y, a.z * b.z); }
inline bool IsZero(const Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
inline float Mean(const Vector& v) { return (v.x + v.y + v.z) / 3.0f; }

}  // namespace vorlan
