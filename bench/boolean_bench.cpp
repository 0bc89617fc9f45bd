// The union of two spheres offset by half their radius, of about 20,000 and
// 80,000 triangles each: time, and the growth of the process's peak resident
// memory during the first run (the run's pools and blocks).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>

#include "geometry/boolean/boolean_engine.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/math/vector.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"

namespace {

using namespace vorlan;

int64_t PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Segments 142 and 284 give about 20,000 and 80,000 triangles once the
// quadrangles are split.
void BM_UnionOfSpheres(benchmark::State& state) {
  RegisterDataTagTypes();
  RegisterPolygonTypes();
  const int32_t segments = int32_t(state.range(0));
  Document document;
  SceneObject* a = MakeSphereMesh(segments, 100.0f, Vector());
  SceneObject* b = MakeSphereMesh(segments, 100.0f, Vector(50.0f, 20.0f, 10.0f));
  a->SetName("A");
  b->SetName("B");
  document.InsertObject(b, nullptr, nullptr, 0);
  document.InsertObject(a, nullptr, nullptr, 0);
  state.counters["triangles_each"] = double(2 * a->GetQuadrangleCount() + a->GetTriangleCount());
  const int64_t before = PeakKilobytes();
  int64_t grown = -1;
  for (auto _ : state) {
    SceneObject* result = nullptr;
    const int32_t code = ComputeBoolean(&document, a, b, BOOLEAN_PLUS, nullptr, 0, &result);
    if (grown < 0) grown = PeakKilobytes() - before;
    if (code != BOOLEAN_OK) state.SkipWithError("the union failed");
    if (result) result->Delete(1);
  }
  state.counters["peak_growth_MB"] = double(grown) / 1024.0;
}
BENCHMARK(BM_UnionOfSpheres)->Arg(142)->Arg(284)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
