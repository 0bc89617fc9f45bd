#pragma once
// The Earth volume shader (8805): a fractal height in texture space decides
// between sea, darkened with depth and given highlights, and land running from
// the land colour to the mountain colour; land is bumped by the same height.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

struct ShaderData;
struct VolumeShaderTable;

inline constexpr int32_t kEarthShaderId = 8805;
inline constexpr int32_t kEarthShaderValues = 13;

// Places in the block.
enum : int32_t {
  EARTH_SEA = 0,
  EARTH_LAND = 3,
  EARTH_MOUNTAIN = 6,
  EARTH_FREQUENCY = 9,
  EARTH_LEVEL = 10,
  EARTH_BUMP = 11,
  EARTH_HIGHLIGHT = 12,
};

int32_t RegisterEarthShader(VolumeShaderTable* table);

// Below 0 sea, above land; the footprint limits the octaves. The block must
// hold kEarthShaderValues values.
float EarthHeight(const float* values, const Vector& p, const Vector& footprint);
Vector* EarthColor(Vector* out, const float* values, float h);

}  // namespace vorlan
