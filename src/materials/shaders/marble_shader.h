#pragma once
// The Marble shaders: one vein pattern (a sine of turbulence, sharpened by a
// smooth threshold) as the channel shader 5801 in u, v and as the volume shader
// 8804 at the texture-space point, lit with a highlight and a fixed reflection.
#include <cstdint>

#include "materials/shaders/pattern_module.h"

namespace vorlan {

inline constexpr int32_t kMarble2DShaderId = 5801;
inline constexpr int32_t kMarble3DShaderId = 8804;
// Colour 1 and 2, u and v frequency, turbulence plus 1.
inline constexpr int32_t kMarble2DShaderValues = 9;
// Colour 1 and 2, x, y and z frequency, turbulence plus 1, reflection, highlight.
inline constexpr int32_t kMarble3DShaderValues = 12;

int32_t RegisterMarble2DShader(ChannelShaderTable* table);
int32_t RegisterMarble3DShader(VolumeShaderTable* table);
PatternDialogParts MakeMarble2DDialog();
PatternDialogParts MakeMarble3DDialog();

// The blend factor E from colour 2 (0) to colour 1 (1) for the fractal sum f
// and the gradient noise g at a point, the octave budget n (at most 6) and the
// turbulence t (stored plus 1).
float MarbleThreshold(float f, float g, float n, float t);
// The marble colours; black without a block.
Vector Marble2DPattern(const ShaderData* data, float u, float v, float du, float dv);
Vector Marble3DPattern(const ShaderData* data, const Vector& point, const Vector& footprint);

}  // namespace vorlan
