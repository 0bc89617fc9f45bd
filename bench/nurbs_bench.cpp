// The NURBS generators' polygon forms as the renderer asks for them: a lathe
// of a 6-point cubic profile at subdivision 30 and 300 (a full turn), and an
// extrude of a closed 6-point cubic outline at 1,000. No peer: nothing on
// Debian builds these surfaces from our splines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/object_types.h"
#include "scene/data_tag_types.h"
#include "scene/element_factories.h"

namespace {

using namespace vorlan;

// A generator of the type with a 6-point cubic spline child.
SceneObject* MakeGenerator(int32_t type, int32_t closed) {
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterPolygonTypes();
    RegisterSplineTypes();
    return RegisterObjectTypes() == 1;
  }();
  if (!registered) return nullptr;
  SceneObject* generator = AllocObject(type);
  SplineObject* spline = CreateSplineObject("Profile", 6);
  for (int32_t i = 0; i < 6; ++i) {
    spline->GetPoints()[i] = Vector(float(50 + 30 * std::sin(i)), float(20 * i), float(10 * std::cos(i)));
  }
  SplineData data = spline->data;
  data.type = SPL_CUBIC;
  data.closed = closed;
  SetSplineData(spline, data);
  spline->InsertUnder(generator);
  return generator;
}

void RunForm(benchmark::State& state, int32_t type, int32_t closed) {
  SceneObject* generator = MakeGenerator(type, closed);
  const int32_t subdivisions = int32_t(state.range(0));
  int64_t points = 0;
  for (auto _ : state) {
    SceneObject* form = generator->MakePolygonObject(generator, subdivisions, nullptr);
    points = form ? form->GetPointCount() : 0;
    if (form) form->Delete(1);
  }
  state.counters["points"] = double(points);
  generator->Delete(1);
}

void BM_LatheForm(benchmark::State& state) {
  RunForm(state, OBJECT_LATHE_NURBS, 0);
}
BENCHMARK(BM_LatheForm)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_ExtrudeForm(benchmark::State& state) {
  RunForm(state, OBJECT_EXTRUDE_NURBS, 1);
}
BENCHMARK(BM_ExtrudeForm)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
