#pragma once
// The Venus volume shader (8806): cloud bands of fractal noise in a texture
// space twisted about the y axis by an angle that grows with the squared
// distance from it, between two colours, lit diffusely.
#include <cstdint>

#include "materials/shaders/pattern_module.h"

namespace vorlan {

inline constexpr int32_t kVenusShaderId = 8806;
// Colour 1 and 2, x, y and z frequency, rotation.
inline constexpr int32_t kVenusShaderValues = 10;

int32_t RegisterVenusShader(VolumeShaderTable* table);
PatternDialogParts MakeVenusDialog();

// The blend factor V (never negative) from colour 1 towards colour 2.
float VenusBlend(const float* values, const Vector& point, const Vector& footprint);
// The unlit swirl colour; black without a block.
Vector VenusPattern(const ShaderData* data, const Vector& point, const Vector& footprint);

}  // namespace vorlan
