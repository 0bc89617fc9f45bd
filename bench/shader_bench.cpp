// The built-in shaders. Channel shaders: Sample per call through their
// registered tables, at a zero footprint (the most octaves) and at a typical
// one. Volume shaders: building the Terrain height field, rays through it, Fog
// samples per hit at the fewest and most samples, Colour and Earth per call, and
// VolumeSample of the pattern shaders Wood, Marble, Venus, Metal and Rust.
// No peer: no other program here computes these patterns.
#include <benchmark/benchmark.h>

#include <vector>

#include "materials/shaders/channel_shader_test_support.h"
#include "materials/shaders/colour_shader.h"
#include "materials/shaders/earth_shader.h"
#include "materials/shaders/fog_shader.h"
#include "materials/shaders/shader_factory.h"
#include "materials/shaders/shader_interface.h"
#include "materials/shaders/terrain_shader.h"
#include "materials/shading/shading_record.h"
#include "platform/math/random.h"
#include "platform/os/type_registry.h"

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


using namespace vorlan;

// A module's table, initialised, with a block of its defaults.
struct Module {
  explicit Module(int32_t shaderId) : id(shaderId) {
    BuiltinVolumeShaderFactory(id, &table);
    if (table.Init) table.Init(&call);
    data.count = table.DataSize(&data, &call);
    values.assign(size_t(data.count), 0.0f);
    data.values = values.data();
    data.key = id;
    table.Defaults(&data, &call);
  }
  ~Module() {
    if (table.Free) table.Free(&call);
    TypeRegistry::Remove(id);
  }
  int32_t id;
  VolumeShaderTable table;
  ShaderCallRecord call;
  ShaderData data;
  std::vector<float> values;
};

// Points along a diagonal through the unit cube, with a small footprint, under
// the default light.
void BM_PatternVolumeSample(benchmark::State& state) {
  Module module(int32_t(state.range(0)));
  ShadingRecord record;
  record.footprint = Vector(0.002f, 0.002f, 0.002f);
  float t = 0.0f;
  for (auto _ : state) {
    record.texturePoint = Vector(t - 0.5f, 0.7f * t - 0.3f, 0.4f - t);
    module.table.VolumeSample(&module.data, &record, &module.call);
    benchmark::DoNotOptimize(record.color);
    t += 0.00173f;
    if (t > 1.0f) t = 0.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
// Wood, Marble, Venus, Metal, Rust.
BENCHMARK(BM_PatternVolumeSample)->Arg(8801)->Arg(8804)->Arg(8806)->Arg(8809)->Arg(8810);

void BM_TerrainInit(benchmark::State& state) {
  Module terrain(kTerrainShaderId);
  for (auto _ : state) {
    terrain.table.Free(&terrain.call);
    benchmark::DoNotOptimize(terrain.table.Init(&terrain.call));
  }
}
BENCHMARK(BM_TerrainInit)->Unit(benchmark::kMillisecond);

// Slanted rays from above the cube down through the landscape.
void BM_TerrainRay(benchmark::State& state) {
  Module terrain(kTerrainShaderId);
  Random random;
  std::vector<Vector> starts(1024), ends(1024);
  for (size_t i = 0; i < starts.size(); ++i) {
    starts[i] = Vector(random.Get11(), 1.5f, random.Get11());
    ends[i] = Vector(random.Get11(), -1.0f, random.Get11());
  }
  Ray ray;
  ShadingRecord record;
  record.ray = &ray;
  size_t k = 0;
  for (auto _ : state) {
    const Vector& s = starts[k];
    ray.origin.Set(s.x, s.y, s.z);
    record.point = ends[k];
    terrain.table.VolumeSample(&terrain.data, &record, &terrain.call);
    benchmark::DoNotOptimize(record.color);
    k = (k + 1) % starts.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TerrainRay);

// One hit through the whole object (2 local units) with turbulence and light.
void BM_FogHit(benchmark::State& state) {
  Module fog(kFogShaderId);
  fog.values[FOG_SAMPLES] = float(state.range(0));
  fog.values[FOG_TURBULENCE] = 1.0f;
  fog.values[FOG_VOLUMETRIC] = 1.0f;
  Ray ray;
  ray.origin.Set(-1.0, 0.1, 0.2);
  ShadingRecord record;
  record.ray = &ray;
  record.point = Vector(1.0f, 0.3f, -0.2f);
  for (auto _ : state) {
    fog.table.VolumeSample(&fog.data, &record, &fog.call);
    benchmark::DoNotOptimize(record.color);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["samples"] = double(FogSampleCount(2.0, float(state.range(0))));
}
BENCHMARK(BM_FogHit)->Arg(8)->Arg(99);

void RunSurface(benchmark::State& state, int32_t id) {
  Module module(id);
  ShadingRecord record;
  float t = 0.0f;
  for (auto _ : state) {
    record.texturePoint = Vector(t * 1.37f, t * 0.71f, t * 0.53f + 0.1f);
    module.table.VolumeSample(&module.data, &record, &module.call);
    benchmark::DoNotOptimize(record.color);
    t += 0.0173f;
    if (t > 50.0f) t = 0.0f;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ColourSample(benchmark::State& state) {
  RunSurface(state, kColourShaderId);
}
BENCHMARK(BM_ColourSample);

void BM_EarthSample(benchmark::State& state) {
  RunSurface(state, kEarthShaderId);
}
BENCHMARK(BM_EarthSample);

}  // namespace
