#pragma once
// The Wood volume shader (8801): growth rings about the texture-space z axis,
// displaced by fractal noise, between a light and a dark wood colour taken from
// the user's colours or from one of four presets, lit diffusely.
#include <cstdint>

#include "materials/shaders/pattern_module.h"

namespace vorlan {

inline constexpr int32_t kWoodShaderId = 8801;
// Colour 1 and 2, x, y and z frequency, turbulence, preset.
inline constexpr int32_t kWoodShaderValues = 11;
inline constexpr int32_t kWoodPresetItem = 1178;

int32_t RegisterWoodShader(VolumeShaderTable* table);
PatternDialogParts MakeWoodDialog();

// The ring ramp 0..1 (0 on the z axis) at a texture-space point and footprint.
float WoodRamp(const float* values, const Vector& point, const Vector& footprint);
// The light and dark colour of the block's preset; black for an unknown preset.
void WoodColors(const float* values, Vector* light, Vector* dark);
// The unlit wood colour; black without a block.
Vector WoodPattern(const ShaderData* data, const Vector& point, const Vector& footprint);

}  // namespace vorlan
