// Sample per call of the built-in channel shaders, through their registered
// tables, at a zero footprint (the most octaves) and at a typical one, and
// VolumeSample per call of the pattern volume shaders under the default light.
// No peer: no other program here computes these patterns.
#include <benchmark/benchmark.h>

#include "materials/shaders/channel_shader_test_support.h"
#include "materials/shaders/pattern_shader_test_support.h"
#include "materials/shading/shading_record.h"

namespace {

void RunChannelShader(benchmark::State& state, int32_t id) {
  vorlan::test::LiveChannelShader shader(id);
  if (!shader.registered) {
    state.SkipWithError("the module did not register");
    return;
  }
  const float footprint = float(state.range(0)) * 0.001f;
  float t = 0.0f;
  for (auto _ : state) {
    const float u = t * 0.37f, v = t * 0.61f;
    benchmark::DoNotOptimize(shader.Sample(u - float(int(u)), v - float(int(v)), footprint, footprint, t));
    t += 0.0173f;
    if (t > 100.0f) t = 0.0f;
  }
  state.SetItemsProcessed(state.iterations());
}

// Arguments: the footprint in thousandths: 0, and 10 for a texture about a
// hundred pixels across on the screen, where two or three octaves remain.
#define CHANNEL_SHADER_BENCH(name, id)                                         \
  void BM_##name(benchmark::State& state) { RunChannelShader(state, id); } \
  BENCHMARK(BM_##name)->Arg(0)->Arg(10)

CHANNEL_SHADER_BENCH(Brick, 5804);
CHANNEL_SHADER_BENCH(Sunburst, 5820);
CHANNEL_SHADER_BENCH(Cloud, 5802);
CHANNEL_SHADER_BENCH(Cyclone, 5821);
CHANNEL_SHADER_BENCH(Fire, 5803);
CHANNEL_SHADER_BENCH(Flame, 5817);
CHANNEL_SHADER_BENCH(Marble2D, 5801);

// Points along a diagonal through the unit cube, with a small footprint.
void BM_PatternVolumeSample(benchmark::State& state) {
  vorlan::test::PatternModule module(int32_t(state.range(0)));
  if (!module.ok) {
    state.SkipWithError("the module did not register");
    return;
  }
  vorlan::ShadingRecord record;
  record.footprint = vorlan::Vector(0.002f, 0.002f, 0.002f);
  float t = 0.0f;
  for (auto _ : state) {
    record.texturePoint = vorlan::Vector(t - 0.5f, 0.7f * t - 0.3f, 0.4f - t);
    module.volume.VolumeSample(&module.data, &record, &module.call);
    benchmark::DoNotOptimize(record.color);
    t += 0.00173f;
    if (t > 1.0f) t = 0.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
// Wood, Marble, Venus, Metal, Rust.
BENCHMARK(BM_PatternVolumeSample)->Arg(8801)->Arg(8804)->Arg(8806)->Arg(8809)->Arg(8810);

}  // namespace
