#pragma once
// The flame channel shader (5817): one candle-like flame filling the texture
// square, hottest along the middle of the edge v = 1, with turbulence that rises
// with the time. Record: turbulence (0..10), time frequency.
#include <cstdint>

namespace vorlan {

struct ShaderData;
struct Vector;

inline constexpr int32_t kFlameShaderId = 5817;

Vector* FlameColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                   float time);

}  // namespace vorlan
