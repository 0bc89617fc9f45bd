// Filling 10,000-point outlines: a circle (no reflex points), a star with
// alternating radii (reflex turning points all round) and a comb with long teeth,
// whose turning points all see one another's edges.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/triangulation/triangulator.h"
#include "platform/os/memory.h"

namespace {

using vorlan::Vector;

std::vector<Vector> Outline(int kind, int32_t n) {
  std::vector<Vector> points;
  if (kind == 2) {
    // Teeth of 4 points each along x, closed by the two bottom corners.
    const int32_t teeth = (n - 2) / 4;
    points.emplace_back(float(2 * teeth), -1.0f, 0.0f);
    for (int32_t t = teeth - 1; t >= 0; --t) {
      points.emplace_back(2.0f * t + 1.5f, 10.0f, 0.0f);
      points.emplace_back(2.0f * t + 1.0f, 0.0f, 0.0f);
      points.emplace_back(2.0f * t + 0.5f, 0.0f, 0.0f);
      points.emplace_back(2.0f * t, 10.0f, 0.0f);
    }
    points.emplace_back(0.0f, -1.0f, 0.0f);
    return points;
  }
  for (int32_t i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const float r = kind == 1 && i % 2 ? 50.0f : 100.0f;
    points.emplace_back(r * float(std::cos(a)), r * float(std::sin(a)), 0.0f);
  }
  return points;
}

void BM_TriangulateOutline(benchmark::State& state) {
  const std::vector<Vector> points = Outline(int(state.range(0)), int32_t(state.range(1)));
  int32_t count = 0;
  for (auto _ : state) {
    int32_t* triangles = nullptr;
    vorlan::TriangulateOutline(int32_t(points.size()), points.data(), &count, &triangles);
    vorlan::MemFree(triangles);
  }
  state.counters["triangles"] = count;
  state.counters["expected"] = double(points.size()) - 2;
  state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}
BENCHMARK(BM_TriangulateOutline)
    ->ArgNames({"kind", "points"})
    ->Args({0, 10000})
    ->Args({1, 1000})
    ->Args({1, 10000})
    ->Args({2, 10002})
    ->Unit(benchmark::kMillisecond);

}  // namespace
