#pragma once
// The cyclone channel shader (5821): fractal noise in coordinates twisted about
// the centre of the texture square, more strongly near it, turning with the time.
// Record: colour 1, colour 2, time frequency, rotation, clouds.
#include <cstdint>

namespace vorlan {

struct ShaderData;
struct Vector;

inline constexpr int32_t kCycloneShaderId = 5821;

// The octave weights are those Init filled.
Vector* CycloneColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                     float time);

}  // namespace vorlan
