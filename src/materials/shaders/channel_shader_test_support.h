#pragma once
// A built-in channel shader made live the way a shader resource makes it: the
// factory fills and registers the table, Init runs, and the block gets the
// shader's size and defaults. Tests and benchmarks sample it through its words.
#include <cstdint>
#include <vector>

#include "materials/shaders/shader_factory.h"
#include "materials/shaders/shader_interface.h"
#include "platform/math/vector.h"
#include "platform/os/type_registry.h"

namespace vorlan::test {

class LiveChannelShader {
 public:
  explicit LiveChannelShader(int32_t shaderId) : id(shaderId) {
    call.resource = this;
    registered = BuiltinChannelShaderFactory(id, &table) == 0;
    if (!registered) return;
    ready = !table.Init || table.Init(&call);
    data.key = id;
    values.assign(size_t(table.DataSize ? table.DataSize(&data, &call) : 0), 0.0f);
    data.values = values.data();
    data.count = int32_t(values.size());
    if (table.Defaults) table.Defaults(&data, &call);
  }
  ~LiveChannelShader() {
    if (!registered) return;
    if (table.Free) table.Free(&call);
    TypeRegistry::Remove(id);
  }
  LiveChannelShader(const LiveChannelShader&) = delete;
  LiveChannelShader& operator=(const LiveChannelShader&) = delete;

  Vector Sample(float u, float v, float du = 0.0f, float dv = 0.0f, float time = 0.0f) {
    ChannelSample sample;
    sample.u = u;
    sample.v = v;
    sample.du = du;
    sample.dv = dv;
    sample.time = time;
    table.Sample(&data, &sample, &call);
    return sample.color;
  }

  int32_t id;
  bool registered = false;
  bool ready = false;
  ChannelShaderTable table;
  ShaderCallRecord call;
  std::vector<float> values;
  ShaderData data;
};

}  // namespace vorlan::test
