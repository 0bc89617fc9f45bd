// The NURBS generators' polygon forms as the renderer asks for them: a lathe
// of a 6-point cubic profile at subdivision 30 and 300 (a full turn), an
// extrude of a closed 6-point cubic outline at 1,000, a sweep of that outline
// along an open cubic path and a torus Bezier grid of 8 x 8 points at 30. No
// peer: nothing on Debian builds these surfaces from our splines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/nurbs/sweep_object.h"
#include "objects/object_types.h"
#include "scene/tags/data_tag_types.h"
#include "scene/element_factories.h"

namespace {

using namespace vorlan;

bool Registered() {
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterPolygonTypes();
    RegisterSplineTypes();
    return RegisterObjectTypes() == 1;
  }();
  return registered;
}

// A 6-point cubic spline as the generator's last child.
void AddProfile(SceneObject* generator, int32_t closed) {
  SplineObject* spline = CreateSplineObject("Profile", 6);
  for (int32_t i = 0; i < 6; ++i) {
    spline->GetPoints()[i] = Vector(float(50 + 30 * std::sin(i)), float(20 * i), float(10 * std::cos(i)));
  }
  SplineData data = spline->data;
  data.type = SPL_CUBIC;
  data.closed = closed;
  SetSplineData(spline, data);
  SceneObject* last = generator->GetDown();
  while (last && last->GetNext()) last = last->GetNext();
  if (last) {
    spline->InsertAfter(last);
  } else {
    spline->InsertUnder(generator);
  }
}

// A generator of the type: a sweep gets a closed contour and an open path, a
// Bezier its 8 x 8 torus, the others one profile.
SceneObject* MakeGenerator(int32_t type, int32_t closed) {
  if (!Registered()) return nullptr;
  SceneObject* generator = AllocObject(type);
  if (type == OBJECT_BEZIER_NURBS) {
    auto* bezier = static_cast<BezierObject*>(generator);
    bezier->data.n = bezier->data.m = 8;
    bezier->data.closed_n = bezier->data.closed_m = 1;
    bezier->BuildGrid();
    return generator;
  }
  AddProfile(generator, closed);
  if (type == OBJECT_SWEEP_NURBS) AddProfile(generator, 0);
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

void BM_SweepForm(benchmark::State& state) {
  RunForm(state, OBJECT_SWEEP_NURBS, 1);
}
BENCHMARK(BM_SweepForm)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_BezierForm(benchmark::State& state) {
  RunForm(state, OBJECT_BEZIER_NURBS, 0);
}
BENCHMARK(BM_BezierForm)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
