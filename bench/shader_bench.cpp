// Sample per call of the built-in channel shaders, through their registered
// tables, at a zero footprint (the most octaves) and at a typical one.
#include <benchmark/benchmark.h>

#include "materials/shaders/channel_shader_test_support.h"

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
CHANNEL_SHADER_BENCH(Galaxy, 5813);
CHANNEL_SHADER_BENCH(Star, 5816);
CHANNEL_SHADER_BENCH(Water, 5818);
CHANNEL_SHADER_BENCH(Checkerboard, 5800);
CHANNEL_SHADER_BENCH(Gradient, 5814);
CHANNEL_SHADER_BENCH(Noise, 5807);
CHANNEL_SHADER_BENCH(Turbulence, 5806);
CHANNEL_SHADER_BENCH(Sparkle, 5808);
CHANNEL_SHADER_BENCH(Rings, 5810);
CHANNEL_SHADER_BENCH(Grain, 5811);
CHANNEL_SHADER_BENCH(BlueBands, 5812);
CHANNEL_SHADER_BENCH(TealBands, 5819);

}  // namespace
