// One frame of the explosion, wind and morph effects on a mesh of 100,000
// quadrangles, on the evaluating thread alone. The reference is the cache copy
// every effect makes first (with the separation the fragment effects add).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "animation/effects/effect_deformers.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/time.h"

namespace {

using namespace vorlan;

// Every benchmark here goes through RunFrames, which builds a document with three grids of equal
// layout and different heights, then times one callable per iteration on the grid named Owner. The
// two cache-copy benchmarks give the base cost, without and with SeparatePolygons, against which
// the explosion, wind and morph times can be read. The effect parameters are default-constructed
// or fixed, so each iteration asks for the same frame.
constexpr int32_t kColumns = 400;
constexpr int32_t kRows = 250;  // 100,000 quadrangles

// A wavy grid of quadrangles in a document, named as given.
SceneObject* AddGrid(Document& document, const char* name, float height) {
  static const bool registered = [] {
    RegisterDataTagTypes();
    return RegisterPolygonTypes() == 1;
  }();
  if (!registered) return nullptr;
  // One more point than quadrangles along each side: 401 * 251 = 100,651 points.
  const int32_t pointColumns = kColumns + 1;
  SceneObject* grid = CreatePolygonObject(name, pointColumns * (kRows + 1), 0, 0, kColumns * kRows);
  if (!grid) return nullptr;
  Vector* points = grid->GetPoints();
  for (int32_t r = 0; r <= kRows; ++r) {
    for (int32_t c = 0; c <= kColumns; ++c) {
      // The grid is centred on the origin in x and z, and y takes seven steps from 0 to 6 *
      // height.
      points[r * pointColumns + c] = Vector(float(c) - 200.0f, height * float((r + c) % 7), float(r) - 125.0f);
    }
  }
  Quadrangle* quadrangles = grid->GetQuadrangles();
  for (int32_t r = 0; r < kRows; ++r) {
    for (int32_t c = 0; c < kColumns; ++c) {
      const int32_t a = r * pointColumns + c;
      // Corners run around the quadrangle: row 1, column 2 gives 403, 404, 805, 804.
      quadrangles[r * kColumns + c] = {a, a + 1, a + 1 + pointColumns, a + pointColumns};
    }
  }
  grid->Update();
  document.InsertObject(grid, nullptr, nullptr, 0);
  return grid;
}

template <class Frame>
void RunFrames(benchmark::State& state, Frame&& frame) {
  Document document;
  SceneObject* owner = AddGrid(document, "Owner", 1.0f);
  // The morph benchmark looks these grids up by name, so the strings here and there must match.
  if (!owner || !AddGrid(document, "Current", 2.0f) || !AddGrid(document, "Next", 3.0f)) {
    state.SkipWithError("the grids cannot be made");
    return;
  }
  for (auto _ : state) {
    frame(document, owner);
    benchmark::DoNotOptimize(owner->GetCache());
  }
  // Items are quadrangles, 100,000 per iteration.
  state.SetItemsProcessed(state.iterations() * int64_t(kColumns) * kRows);
}

void BM_CacheCopy(benchmark::State& state) {
  RunFrames(state, [](Document&, SceneObject* owner) {
    SceneObject* copy = owner->CloneCurrentState();
    owner->SetCache(copy);
  });
}
BENCHMARK(BM_CacheCopy)->Unit(benchmark::kMillisecond);

void BM_CacheCopySeparated(benchmark::State& state) {
  RunFrames(state, [](Document&, SceneObject* owner) {
    SceneObject* copy = owner->CloneCurrentState();
    owner->SetCache(copy);
    // The clone can be null, and only a real copy is separated.
    if (copy) SeparatePolygons(copy);
  });
}
BENCHMARK(BM_CacheCopySeparated)->Unit(benchmark::kMillisecond);

void BM_ExplosionFrame(benchmark::State& state) {
  const ExplosionInfo info;
  RunFrames(state, [&info](Document& document, SceneObject* owner) {
    // Drops the cache left by the previous iteration, so that each explosion starts without one.
    owner->FreeCache();
    ApplyExplosion(&document, owner, 0.5f, &info);
  });
}
BENCHMARK(BM_ExplosionFrame)->Unit(benchmark::kMillisecond);

void BM_WindFrame(benchmark::State& state) {
  const WindInfo info;
  Time elapsed;
  elapsed.SetSeconds(1.5);
  RunFrames(state, [&](Document& document, SceneObject* owner) { ApplyWind(&document, owner, elapsed, &info); });
}
BENCHMARK(BM_WindFrame)->Unit(benchmark::kMillisecond);

void BM_MorphFrame(benchmark::State& state) {
  RunFrames(state, [](Document& document, SceneObject* owner) {
    ApplyMorph(&document, owner, 0.4f, "", "Current", "Next");
  });
}
BENCHMARK(BM_MorphFrame)->Unit(benchmark::kMillisecond);

}  // namespace
