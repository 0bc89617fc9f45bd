#pragma once
// A spline gathered once for many evaluations: its points, effective type and
// the caches checked against the point count. The walks of the intermediate
// points and the path frames evaluate thousands of times per spline and use this
// instead of looking the tags up at every step.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class SceneObject;
struct Tangent;

struct SplineCurve {
  const Vector* points = nullptr;
  int32_t count = 0;
  int32_t type = 0;  // effective type
  int32_t closed = 0;
  int32_t segments = 0;
  const float* coefficients = nullptr;  // null when missing or not fitting
  const Tangent* tangents = nullptr;    // Hermite only; null when missing or not fitting
};

// Fills the curve; 0 (and an empty curve) for a null object.
int32_t PrepareSplineCurve(SceneObject* spline, SplineCurve* curve);
Vector CurvePos(const SplineCurve& curve, float t);
Vector CurveTangent(const SplineCurve& curve, float t);

inline bool IsZeroVector(const Vector& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Parameters and shares from callers (scripts among them) limited to 0 .. 1;
// NaN counts as 0.
inline float LimitUnit(float f) {
  if (!(f > 0.0f)) return 0.0f;
  return f < 1.0f ? f : 1.0f;
}

// Coefficient elements the effective type needs for n points, in 64 bits.
int64_t CoefficientElementCount(int32_t type, int32_t count, int32_t closed);
// Points with the closed flag give n segments, else n - 1 (0 without points).
int32_t SegmentCount(int32_t count, int32_t closed);

}  // namespace vorlan
