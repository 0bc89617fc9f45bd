// The pattern shaders per call: VolumeSample of Wood, Marble, Venus, Metal and
// Rust at the defaults under the default light, and Sample of the 2D Marble.
// No peer: no other program here computes these patterns.
#include <benchmark/benchmark.h>

#include <vector>

#include "materials/shaders/shader_factory.h"
#include "materials/shaders/shader_interface.h"
#include "materials/shading/shading_record.h"
#include "platform/os/type_registry.h"

namespace {

using namespace vorlan;

// A module's table, initialised, with a block of its defaults.
struct Module {
  explicit Module(int32_t shaderId) : id(shaderId) {
    if (id < 8000) {
      BuiltinChannelShaderFactory(id, &channel);
      data.count = channel.DataSize(&data, &call);
    } else {
      BuiltinVolumeShaderFactory(id, &volume);
      data.count = volume.DataSize(&data, &call);
    }
    values.assign(size_t(data.count), 0.0f);
    data.values = values.data();
    data.key = id;
    if (id < 8000) {
      channel.Defaults(&data, &call);
    } else {
      volume.Defaults(&data, &call);
    }
  }
  ~Module() { TypeRegistry::Remove(id); }
  int32_t id;
  ChannelShaderTable channel;
  VolumeShaderTable volume;
  ShaderCallRecord call;
  ShaderData data;
  std::vector<float> values;
};

// Points along a diagonal through the unit cube, with a small footprint.
void BM_PatternVolumeSample(benchmark::State& state) {
  Module module(int32_t(state.range(0)));
  ShadingRecord record;
  record.footprint = Vector(0.002f, 0.002f, 0.002f);
  float t = 0.0f;
  for (auto _ : state) {
    record.texturePoint = Vector(t - 0.5f, 0.7f * t - 0.3f, 0.4f - t);
    module.volume.VolumeSample(&module.data, &record, &module.call);
    benchmark::DoNotOptimize(record.color);
    t += 0.00173f;
    if (t > 1.0f) t = 0.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
// Wood, Marble, Venus, Metal, Rust.
BENCHMARK(BM_PatternVolumeSample)->Arg(8801)->Arg(8804)->Arg(8806)->Arg(8809)->Arg(8810);

void BM_Marble2DSample(benchmark::State& state) {
  Module marble(5801);
  ChannelSample sample;
  sample.du = sample.dv = 0.002f;
  float t = 0.0f;
  for (auto _ : state) {
    sample.u = t;
    sample.v = 0.7f * t;
    marble.channel.Sample(&marble.data, &sample, &marble.call);
    benchmark::DoNotOptimize(sample.color);
    t += 0.00173f;
    if (t > 1.0f) t = 0.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Marble2DSample);

}  // namespace
