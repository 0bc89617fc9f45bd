// The noise functions per call, as the procedural shaders call them once or a
// few times per texture lookup.
#include <benchmark/benchmark.h>

#include "materials/noise/fire_color.h"
#include "materials/noise/fractal_noise.h"
#include "materials/noise/gradient_noise.h"
#include "materials/noise/lattice_noise.h"
#include "platform/math/vector.h"

namespace {

// Points along a diagonal that crosses many lattice cells.
template <typename Noise>
void RunNoise(benchmark::State& state, Noise noise) {
  float t = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(noise(t * 1.37f, t * 0.71f, t * 0.53f + 0.1f));
    t += 0.0173f;
    if (t > 500.0f) t = 0.0f;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GradientNoise(benchmark::State& state) {
  RunNoise(state, [](float x, float y, float z) { return vorlan::GradientNoise(x, y, z); });
}
BENCHMARK(BM_GradientNoise);

void BM_FractalNoise6(benchmark::State& state) {
  RunNoise(state, [](float x, float y, float z) { return vorlan::FractalNoise(x, y, z, 6.0f, 0); });
}
BENCHMARK(BM_FractalNoise6);

void BM_LatticeNoise(benchmark::State& state) {
  vorlan::InitLatticeNoise();
  RunNoise(state, [](float x, float y, float z) { return vorlan::LatticeNoise(x, y, z); });
}
BENCHMARK(BM_LatticeNoise);

void BM_FireColor(benchmark::State& state) {
  RunNoise(state, [](float x, float, float) {
    vorlan::Vector color;
    vorlan::FireColor(&color, x * (1.0f / 700.0f));
    return color.y;
  });
}
BENCHMARK(BM_FireColor);

}  // namespace
