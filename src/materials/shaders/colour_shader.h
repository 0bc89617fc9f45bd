#pragma once
// The Colour volume shader (8800): three sine waves in texture space, one per
// colour component, lit by the scene's lights.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

struct ShaderData;
struct VolumeShaderTable;

inline constexpr int32_t kColourShaderId = 8800;
inline constexpr int32_t kColourShaderValues = 3;  // x, y and z frequency

int32_t RegisterColourShader(VolumeShaderTable* table);

// Red sin(5 fx x), green cos(5 fy y), blue sin(5 fz z), each mapped to 0..1;
// black without a block.
Vector* ColourWaves(Vector* out, const ShaderData* data, float x, float y, float z);

}  // namespace vorlan
