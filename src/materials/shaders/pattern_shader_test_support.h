#pragma once
// The pattern shader modules made live for a test, channel or volume alike: both
// fixtures have the same members (table, call, data, values, registered).
#include <cstdint>

#include "materials/shaders/channel_shader_test_support.h"
#include "materials/shaders/volume_module_test_support.h"

namespace vorlan::test {

// Runs steps with the live module of the id (channel ids are below 8000).
template <typename Steps>
void WithLiveModule(int32_t id, Steps steps) {
  if (id < 8000) {
    LiveChannelShader module(id);
    steps(module);
  } else {
    BoundModule module(id);
    steps(module);
  }
}

template <typename Module>
inline constexpr bool kIsChannelModule = std::is_same_v<Module, LiveChannelShader>;

}  // namespace vorlan::test
