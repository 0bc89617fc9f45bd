#pragma once
// The water channel shader (5818): the absolute value of fractal gradient noise
// as a grey, drifting along u with time and changing its shape with the wind.
// Record: U-, V- and T-Frequency, wind (4 reals).
#include <cstdint>

namespace vorlan {

struct ShaderData;
struct Vector;

inline constexpr int32_t kWaterShaderId = 5818;

Vector* WaterColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                   float time);

}  // namespace vorlan
