#pragma once
// The sunburst channel shader (5820): a dark disc in the middle of the texture
// square with a corona of fire-ramp flames that stream outwards with the time.
// Record: radial, angular frequency, turbulence, time frequency, radius, height.
#include <cstdint>

namespace vorlan {

struct ShaderData;
struct Vector;

inline constexpr int32_t kSunburstShaderId = 5820;

// The octave weights are those Init filled.
Vector* SunburstColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                      float time);

}  // namespace vorlan
