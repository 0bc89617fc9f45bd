// One subdivision of a grid of 1,000,000 quadrangles with its 2,002,000 edges:
// 3,003,001 points, 6,004,000 edges and 4,000,000 quadrangles afterwards.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "geometry/functions/subdivide.h"
#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/tags/data_tag_types.h"

namespace {

using namespace vorlan;

// Times one subdivision of a flat square mesh. The grid is laid out row by row, so that points,
// edges and quadrangles all follow from the same index arithmetic. Each pass builds a grid of its
// own and deletes it with the clock stopped, which leaves only SubdivideOnce in the reported time.
constexpr int32_t kSide = 1000;

PolygonObject* MakeGrid() {
  const int32_t row = kSide + 1;
  // Each direction has 1000 * 1001 edges, and the two edge loops below append exactly the 2 *
  // kSide * row asked for here.
  PolygonObject* grid = CreatePolygonObject("Grid", row * row, 2 * kSide * row, 0, kSide * kSide);
  if (!grid) return nullptr;
  Vector* p = grid->GetPoints();
  for (int32_t k = 0; k < row; ++k) {
    for (int32_t i = 0; i < row; ++i) p[k * row + i] = Vector(float(i), 0.0f, float(k));
  }
  Quadrangle* q = grid->GetQuadrangles();
  Edge* e = grid->GetEdges();
  for (int32_t k = 0; k < row; ++k) {
    for (int32_t i = 0; i < kSide; ++i) AppendEdge(e, k * row + i, k * row + i + 1);
  }
  for (int32_t k = 0; k < kSide; ++k) {
    for (int32_t i = 0; i < row; ++i) AppendEdge(e, k * row + i, (k + 1) * row + i);
  }
  for (int32_t k = 0; k < kSide; ++k) {
    for (int32_t i = 0; i < kSide; ++i) {
      // The corners run round the quadrangle: k = 1 and i = 2 give a = 1003 and the corners 1003,
      // 2004, 2005, 1004.
      const int32_t a = k * row + i;
      AppendQuadrangle(q, a, a + row, a + row + 1, a + 1);
    }
  }
  grid->Update();
  return grid;
}

void BM_SubdivideMillionQuadrangles(benchmark::State& state) {
  RegisterDataTagTypes();
  RegisterPolygonTypes();
  for (auto _ : state) {
    state.PauseTiming();
    PolygonObject* grid = MakeGrid();
    state.ResumeTiming();
    benchmark::DoNotOptimize(SubdivideOnce(grid));
    state.PauseTiming();
    if (grid) grid->Delete(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SubdivideMillionQuadrangles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
