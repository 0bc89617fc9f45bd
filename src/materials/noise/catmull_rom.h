#pragma once
// Catmull-Rom splines through tables of values or colours, x running 0..1 from
// the first entry to the last. x outside 0..1 (or NaN) gives the nearer end.
#include <cstdint>

namespace vorlan {

struct Vector;

float CatmullRomValue(float x, const float* table, int32_t count);
// Each component alike; returns out.
Vector* CatmullRomColor(Vector* out, float x, const Vector* table, int32_t count);

}  // namespace vorlan
