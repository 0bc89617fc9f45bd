#pragma once
// The Fog volume shader (8803): coloured fog inside an object, sampled along the
// ray's path from its origin to the hit, thinning out with height and stirred
// by animated turbulence from the value-noise lattice.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

struct ShaderData;
struct ShadingRecord;
struct VolumeShaderTable;

inline constexpr int32_t kFogShaderId = 8803;
inline constexpr int32_t kFogShaderValues = 14;

// Places in the block.
enum : int32_t {
  FOG_COLOR = 0,
  FOG_FREQUENCY = 3,  // x, y, z
  FOG_AMPLITUDE = 6,
  FOG_TIME_FREQUENCY = 7,
  FOG_SAMPLES = 8,
  FOG_VOLUMETRIC = 9,
  FOG_TURBULENCE = 10,
  FOG_DECREASE = 11,
  FOG_THICKNESS = 12,
  FOG_MODE = 13,  // 0 linear, 1 exponential, 2 none
};

int32_t RegisterFogShader(VolumeShaderTable* table);

// The fog colour at a local point; the block must hold kFogShaderValues values.
Vector* FogDensity(Vector* out, const float* values, float x, float y, float z, float time);
// The number of samples on a path of that local length: |length| x samples
// with samples limited to 4..99, never fewer than 4 and never more than the
// largest long.
int32_t FogSampleCount(double length, float samples);

}  // namespace vorlan
