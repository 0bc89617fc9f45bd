// One redraw of a cubic spline of 30,000 points (600,000 samples) into a pane
// that only counts what it is handed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/view_draw.h"

namespace {

using namespace vorlan;

// Times the spline's Draw alone: the wave, its document and the pane are built once before the
// loop. The pane discards the geometry and tallies point and line calls, which are reported as an
// average per draw.
constexpr int32_t kPoints = 30000;

class CountingPane : public ViewDraw {
 public:
  int64_t calls = 0;
  void DrawBoundingBox(SceneObject*, Matrix, int32_t, int32_t) override {}
  void SetColor(float, float, float) override {}
  Vector& GetObjectColor(Vector& out, SceneObject*, Material*) override {
    out = Vector(1.0f, 1.0f, 1.0f);
    return out;
  }
  void DrawPoint(Vector) override { ++calls; }
  void DrawLine(Vector, Vector) override { ++calls; }
};

void BM_SplineDrawCubic(benchmark::State& state) {
  RegisterDataTagTypes();
  RegisterSplineTypes();
  Document document;
  SplineObject* spline = CreateSplineObject("Wave", kPoints);
  Vector* p = spline->GetPoints();
  // A sine wave of height 100 along x, with a full period about every 628 points.
  for (int32_t i = 0; i < kPoints; ++i) p[i] = Vector(float(i), float(100.0 * std::sin(i * 0.01)), 0.0f);
  // Edits a copy, so the spline's other settings are handed back as they were.
  SplineData data = spline->data;
  data.type = SPL_CUBIC;
  SetSplineData(spline, data);
  document.InsertObject(spline, nullptr, nullptr, 0);
  CountingPane pane;
  const Matrix m;
  for (auto _ : state) benchmark::DoNotOptimize(spline->Draw(&pane, nullptr, nullptr, m, nullptr, nullptr));
  // The pane's count runs on through the whole loop, so it is divided by the number of iterations.
  state.counters["calls per draw"] = double(pane.calls) / double(state.iterations());
}
BENCHMARK(BM_SplineDrawCubic)->Unit(benchmark::kMillisecond);

}  // namespace
