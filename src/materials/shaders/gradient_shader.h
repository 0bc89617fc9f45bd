#pragma once
// The gradient channel shader (5814): two colours blended along a direction
// (axial) or by the distance from the square's centre (radial). Record: colour
// 1, colour 2, mode (0 axial, any other value radial), angle (radians), and the
// angle's sine and cosine, derived from it (10 reals).
#include <cstdint>

namespace vorlan {

struct ShaderData;
struct Vector;

inline constexpr int32_t kGradientShaderId = 5814;
inline constexpr int32_t kGradientValues = 10;

// Writes the sine and cosine of the block's angle into it.
void DeriveGradientDirection(ShaderData* data);

Vector* GradientColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                      float time);

}  // namespace vorlan
