#pragma once
// What the built-in volume shader modules share: reading their parameter block,
// which comes from a document and is trusted for nothing, and registering their
// callback table.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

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

// The block size of a module: its kValues, else the count of its kDefaults.
template <typename Module>
constexpr int32_t ModuleValues() {
  if constexpr (requires { Module::kValues; }) {
    return Module::kValues;
  } else {
    return int32_t(std::size(Module::kDefaults));
  }
}

// Registers a module described by a traits class: kId, kFlags (VOL_* bits),
// kDefaults (the block's default values, whose count is DataSize), and Edit,
// MeanColors and VolumeSample with the table's signatures. Init, Free and Bump
// are taken where the module has them: without Init it is ready at once,
// without Free it has nothing to release. A module whose defaults are more than
// a copy names kValues and its own Defaults instead of kDefaults.
template <typename Module>
int32_t RegisterVolumeModule(VolumeShaderTable* table) {
  constexpr int32_t kValues = ModuleValues<Module>();
  VolumeShaderTable words;
  if constexpr (requires { Module::Init; }) {
    words.Init = Module::Init;
  } else {
    words.Init = [](ShaderCallRecord*) { return int32_t(1); };
  }
  if constexpr (requires { Module::Free; }) {
    words.Free = Module::Free;
  } else {
    words.Free = [](ShaderCallRecord*) {};
  }
  words.Edit = Module::Edit;
  if constexpr (requires { Module::Defaults; }) {
    words.Defaults = Module::Defaults;
  } else {
    words.Defaults = [](ShaderData* data, ShaderCallRecord*) {
      if (BlockOf(data, kValues)) std::copy(std::begin(Module::kDefaults), std::end(Module::kDefaults), data->values);
    };
  }
  words.DataSize = [](ShaderData*, ShaderCallRecord*) { return kValues; };
  words.Flags = [](ShaderData*, ShaderCallRecord*) { return int32_t(Module::kFlags); };
  words.MeanColors = Module::MeanColors;
  if constexpr (requires { Module::Bump; }) words.Bump = Module::Bump;
  words.VolumeSample = Module::VolumeSample;
  return RegisterVolumeModule(table, words, Module::kId);
}

}  // namespace vorlan
