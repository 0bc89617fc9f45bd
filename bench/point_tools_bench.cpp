// One step of the Magnet tool (Bell, 1,000,000 points, half of them within the
// radius) and of the Points tool (1,000,000 selected points moved), each beside a
// plain loop doing the same arithmetic on the same points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "editor/tools/element_tool_action.h"
#include "editor/tools/magnet_tool_action.h"
#include "geometry/magnet/magnet_falloff.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace {

using namespace vorlan;

// Times two editing steps on a line of points against hand-written loops that do the same
// arithmetic on plain vectors. The tool cases build a polygon object, fill in an action's fields
// directly and call its Apply with the same offset in each iteration; the loop cases read `from`
// and write `to`. Objects, weights, selection and clone are made before the timed loop, so the
// figures hold the step alone. Each case counts kPoints items per iteration, which puts the rates
// on one scale.
constexpr int32_t kPoints = 1000000;
// The grabbed point is the first; the radius reaches half of the line.
constexpr float kRadius = kPoints / 2;

// Keeps x as the index and cycles y and z: point 20 is (20, 6, 7). Both move cases fill their
// points from it, so they work on equal input.
Vector PointAt(int32_t i) { return Vector(float(i), float(i % 7), float(i % 13)); }

SceneObject* MakeLine() {
  RegisterDataTagTypes();
  RegisterPolygonTypes();
  SceneObject* object = CreatePolygonObject("Big", kPoints, 0, 0, 0);
  if (!object) return nullptr;
  Vector* points = object->GetPoints();
  for (int32_t i = 0; i < kPoints; ++i) points[i] = Vector(float(i), 0.0f, 0.0f);
  return object;
}

void BM_MagnetBellStep(benchmark::State& state) {
  SceneObject* object = MakeLine();
  if (!object) {
    state.SkipWithError("no object");
    return;
  }
  // A separate copy of the positions, because the action's `points` is the object's own array. The
  // action holds a bare pointer to this copy, so it has to outlive the steps.
  const std::vector<Vector> start(object->GetPoints(), object->GetPoints() + kPoints);
  MagnetToolAction action;
  action.object = object;
  action.points = object->GetPoints();
  action.point_count = kPoints;
  action.start_points = start.data();
  if (!action.TakeWeights(0, kRadius, MAGNET_BELL)) {
    state.SkipWithError("no weights");
    return;
  }
  const Vector d(3, 2, 1);
  for (auto _ : state) {
    action.Apply(d, 0);
    benchmark::DoNotOptimize(object->GetPoints());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  object->Delete(1);
}
BENCHMARK(BM_MagnetBellStep)->Unit(benchmark::kMillisecond);

void BM_PlainFalloffLoop(benchmark::State& state) {
  std::vector<Vector> from(kPoints), to(kPoints);
  for (int32_t i = 0; i < kPoints; ++i) from[size_t(i)] = Vector(float(i), 0.0f, 0.0f);
  std::vector<float> weights;
  // Point i lies at distance i from point 0, so the weights run up to and including the radius:
  // 500,001 of them, with point 250,000 taken at 0.5. The timed loop stops at their count and
  // leaves the farther points alone.
  for (int32_t i = 0; float(i) <= kRadius; ++i) {
    weights.push_back(float(MagnetFalloff(double(i) / kRadius, MAGNET_BELL)));
  }
  const Vector d(3, 2, 1);
  for (auto _ : state) {
    for (size_t i = 0; i < weights.size(); ++i) {
      const float w = weights[i];
      const Vector& p = from[i];
      to[i] = Vector(p.x + w * d.x, p.y + w * d.y, p.z + w * d.z);
    }
    benchmark::DoNotOptimize(to.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PlainFalloffLoop)->Unit(benchmark::kMillisecond);

void BM_PointsMoveStep(benchmark::State& state) {
  SceneObject* object = MakeLine();
  if (!object || !object->MakeTag(TAG_POINT_SELECTION, 0, nullptr)) {
    state.SkipWithError("no object");
    return;
  }
  Vector* points = object->GetPoints();
  for (int32_t i = 0; i < kPoints; ++i) points[i] = PointAt(i);
  object->GetElementSelections()->points.SelectOnly(0, kPoints - 1);
  // Cloned only after the positions and the selection are set; the action then gets both objects,
  // the one it edits and this one as `copy`.
  SceneObject* copy = object->Clone(0, nullptr, 0);
  ElementToolAction action;
  action.object = object;
  action.copy = copy;
  action.action = EDIT_MOVE;
  action.object_system = 1;
  action.mode = 5;
  const Vector d(3, 2, 1);
  for (auto _ : state) {
    action.Apply(d, 0);
    benchmark::DoNotOptimize(object->GetPoints());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  copy->Delete(1);
  object->Delete(1);
}
BENCHMARK(BM_PointsMoveStep)->Unit(benchmark::kMillisecond);

void BM_PlainMoveLoop(benchmark::State& state) {
  std::vector<Vector> from(kPoints), to(kPoints);
  for (int32_t i = 0; i < kPoints; ++i) from[size_t(i)] = PointAt(i);
  const Vector d(3, 2, 1);
  for (auto _ : state) {
    for (int32_t i = 0; i < kPoints; ++i) {
      const Vector& p = from[size_t(i)];
      to[size_t(i)] = Vector(p.x + d.x, p.y + d.y, p.z + d.z);
    }
    benchmark::DoNotOptimize(to.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PlainMoveLoop)->Unit(benchmark::kMillisecond);

}  // namespace
