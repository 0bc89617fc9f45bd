#pragma once
// The fire channel shader (5803): a wall of flames burning from the edge v = 1
// towards smaller v, flickering with the time, coloured by the fire ramp.
// Record: u frequency, v frequency, turbulence, time frequency.
#include <cstdint>

namespace vorlan {

struct ShaderData;
struct Vector;

inline constexpr int32_t kFireShaderId = 5803;

// The octave weights are those Init filled: six of them, one for each octave a
// zero footprint asks for.
Vector* FireShaderColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                        float time);

}  // namespace vorlan
