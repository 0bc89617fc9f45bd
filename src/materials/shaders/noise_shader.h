#pragma once
// Two colours blended by noise: the noise channel shader (5807) by one octave
// of gradient noise that fades as the footprint outgrows its detail (record:
// colour 1, colour 2, U- and V-Frequency, 8 reals), and the turbulence channel
// shader (5806) by a fractal sum of at most Steps octaves (the same record and
// Steps, 9 reals).
#include <cstdint>

namespace vorlan {

struct ShaderData;
struct Vector;

inline constexpr int32_t kNoiseShaderId = 5807;
inline constexpr int32_t kTurbulenceShaderId = 5806;

Vector* NoiseColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                   float time);
Vector* TurbulenceColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                        float time);

}  // namespace vorlan
