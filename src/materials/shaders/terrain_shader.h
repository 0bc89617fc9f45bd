#pragma once
// The Terrain volume shader (8808): the inside of an object holds a fractal
// landscape, a height field of 501 x 501 points built once from a ridged
// multifractal, and every ray entering the object is traced through it.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class ShaderDialog;
struct ShaderData;
struct VolumeShaderTable;

inline constexpr int32_t kTerrainShaderId = 8808;
inline constexpr int32_t kTerrainShaderValues = 17;
// Grid points per side, and the stored height of the highest point.
inline constexpr int32_t kTerrainPoints = 501;
inline constexpr int32_t kTerrainTop = 32000;

// Places in the block: five colours from valley to peak, then height and preset.
enum : int32_t {
  TERRAIN_COLORS = 0,
  TERRAIN_HEIGHT = 15,
  TERRAIN_PRESET = 16,  // 0 "User Defined", 1..5 the presets
};
inline constexpr int32_t kTerrainPresets = 5;
// The presets' colours, from 0% to 100%; index 0 is "Default".
extern const float kTerrainPresetColors[kTerrainPresets][15];

int32_t RegisterTerrainShader(VolumeShaderTable* table);

// The module's height field (index i + 501 j) while its resource lives, else null.
const int16_t* TerrainHeights();
// In terrain space (the landscape over the unit square, up to height): the
// first point where the segment p..q, both ends inside the box, meets the
// landscape. False without the height field.
bool TraceTerrain(float height, const Vector& p, const Vector& q, Vector* hit);

}  // namespace vorlan
