#pragma once
// The cloud channel shader (5802): two colours blended by fractal gradient noise
// through a smooth step. Record: colour 1, colour 2, u and v frequency, clouds.
#include <cstdint>

namespace vorlan {

struct ShaderData;
struct Vector;

inline constexpr int32_t kCloudShaderId = 5802;

// The octave weights are those Init filled.
Vector* CloudColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                   float time);

}  // namespace vorlan
