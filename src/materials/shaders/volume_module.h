#pragma once
// What the built-in volume shader modules share: reading their parameter block,
// which comes from a document and is trusted for nothing, and registering their
// callback table.
#include <cmath>
#include <cstdint>

#include "materials/shaders/shader_interface.h"

namespace vorlan {

// The block's values when it holds at least count of them, else null.
inline const float* BlockOf(const ShaderData* data, int32_t count) {
  if (!data || !data->values || data->count < count) return nullptr;
  return data->values;
}

// A whole-number setting stored as a real, limited to low..high; NaN gives the
// fallback. No value outside the range reaches the integer conversion.
inline int32_t WholeSetting(float value, int32_t low, int32_t high, int32_t fallback) {
  if (std::isnan(value)) return fallback;
  if (value <= float(low)) return low;
  if (value >= float(high)) return high;
  return int32_t(value);
}

// Three reals of the block as a vector.
inline Vector ColorAt(const float* values, int32_t index) {
  return Vector(values[index], values[index + 1], values[index + 2]);
}

// Writes the module's words into the cleared table and registers it under the
// id as a volume shader: 1 registered, 0 refused.
int32_t RegisterVolumeModule(VolumeShaderTable* table, const VolumeShaderTable& words, int32_t id);

}  // namespace vorlan
