// Extruding one closed outline of 100,000 points in 100 steps with caps and
// 5-step roundings at both ends: gathering, insetting, the sweep mesh, two
// roundings, two triangulated caps and the insertion.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "geometry/generators/extrude_object.h"
#include "geometry/generators/generator_settings.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "scene/documents/application.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"

namespace {

using namespace vorlan;

// Times one CmdExtrudeObject call on a freshly built document. Registration and the global
// extrudeSettings are set up once before the loop, while building the circle and freeing the
// document happen with the timer paused.
constexpr int32_t kPoints = 100000;

void BM_ExtrudeCappedAndRounded(benchmark::State& state) {
  RegisterDataTagTypes();
  RegisterPolygonTypes();
  RegisterSplineTypes();
  CreateApplication();
  GetApplication()->optionDialogs = 0;
  FillGeneratorDefaults();
  // A reference to the global settings, changed only after the defaults are filled in, so that the
  // defaults cannot overwrite these values.
  ExtrudeSettings& r = extrudeSettings;
  r.steps = 100;
  r.caps.closeStart = r.caps.closeEnd = 1;
  r.caps.roundStart = r.caps.roundEnd = 1;
  r.caps.stepsStart = r.caps.stepsEnd = 5;
  for (auto _ : state) {
    state.PauseTiming();
    Document document;
    SplineObject* spline = CreateSplineObject("Outline", kPoints);
    Vector* p = spline->GetPoints();
    // Stops one step short of the full turn, so the first point is not repeated: i = 25000 gives a
    // quarter turn, about (0, 1000, 0). The closed flag below joins the ends.
    for (int32_t i = 0; i < kPoints; ++i) {
      const double a = 2.0 * M_PI * i / kPoints;
      p[i] = Vector(float(1000.0 * std::cos(a)), float(1000.0 * std::sin(a)), 0.0f);
    }
    SplineData data = spline->data;
    data.closed = 1;
    data.inter = INT_NONE;
    SetSplineData(spline, data);
    document.InsertObject(spline, nullptr, nullptr, 0);
    // The command is handed no spline, only the document, so the outline is made active first.
    document.SetActiveObject(spline);
    state.ResumeTiming();
    benchmark::DoNotOptimize(CmdExtrudeObject(&document, nullptr));
    // Keeps the freeing out of the measurement; the timer must run again before the next loop
    // check.
    state.PauseTiming();
    document.FreeContents();
    state.ResumeTiming();
  }
  FreeApplication();
}
BENCHMARK(BM_ExtrudeCappedAndRounded)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
