#pragma once
// A live Wood, Marble, Metal, Rust or Venus module for the tests: its table from
// the factory, registered for the test's lifetime, with a block of its defaults.
#include <cstdint>
#include <vector>

#include "materials/shaders/shader_factory.h"
#include "materials/shaders/shader_interface.h"
#include "platform/os/type_registry.h"

namespace vorlan::test {

inline constexpr int32_t kPatternVolumeIds[] = {8801, 8804, 8806, 8809, 8810};

struct PatternModule {
  explicit PatternModule(int32_t shaderId) : id(shaderId) {
    if (id < 8000) {
      ok = BuiltinChannelShaderFactory(id, &channel) == 0;
      count = ok ? channel.DataSize(&data, &call) : 0;
    } else {
      ok = BuiltinVolumeShaderFactory(id, &volume) == 0;
      count = ok ? volume.DataSize(&data, &call) : 0;
    }
    values.assign(size_t(count), 0.0f);
    data.values = values.data();
    data.count = count;
    data.key = id;
    if (ok) Defaults();
  }
  void Defaults() {
    if (id < 8000) {
      channel.Defaults(&data, &call);
    } else {
      volume.Defaults(&data, &call);
    }
  }
  ~PatternModule() { TypeRegistry::Remove(id); }
  PatternModule(const PatternModule&) = delete;
  PatternModule& operator=(const PatternModule&) = delete;

  int32_t id;
  bool ok = false;
  int32_t count = 0;
  ChannelShaderTable channel;
  VolumeShaderTable volume;
  ShaderCallRecord call;
  ShaderData data;
  std::vector<float> values;
};

}  // namespace vorlan::test
