// The FFD's deformation of 100,000 points spread through its box, for the
// default 3 x 3 x 3 lattice and the largest the dialog allows, 20 x 20 x 20.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "geometry/polygon/polygon_object.h"
#include "objects/deformers/ffd_object.h"
#include "objects/object_types.h"
#include "scene/tags/data_tag_types.h"
#include "scene/element_factories.h"

namespace {

using namespace vorlan;

// Measures FFDObject::DeformPoints on one set of random points, with the benchmark's argument used
// as the lattice size along all three axes. BuildGrid runs after the sizes are written, and the
// timed loop then deforms a fresh copy of the source points.
void BM_FfdDeformPoints(benchmark::State& state) {
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterPolygonTypes();
    return RegisterObjectTypes() == 1;
  }();
  if (!registered) {
    state.SkipWithError("types not registered");
    return;
  }
  const int32_t grid = int32_t(state.range(0));
  auto* ffd = static_cast<FFDObject*>(AllocObject(OBJECT_FFD));
  SceneObject* owner = AllocObject(OBJECT_POLYGON);
  ffd->info.x = ffd->info.y = ffd->info.z = grid;
  ffd->BuildGrid();
  // The fixed seed gives both lattice sizes the same points, so their times can be compared.
  std::mt19937 random(1);
  std::uniform_real_distribution<float> coordinate(-150.0f, 150.0f);
  std::vector<Vector> source(100000);
  for (Vector& p : source) p = Vector(coordinate(random), coordinate(random), coordinate(random));
  std::vector<Vector> points(source.size());
  for (auto _ : state) {
    // Without this copy each iteration would deform the previous result. Its cost is part of the
    // measured time.
    points = source;
    ffd->DeformPoints(points.data(), int32_t(points.size()), owner, nullptr);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
  ffd->Delete(1);
  owner->Delete(1);
}
BENCHMARK(BM_FfdDeformPoints)->Arg(3)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
