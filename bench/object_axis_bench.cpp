// One Object Axis drag step (MoveObjectAxis) on an object of 1,000,000 points
// with two texture tags and 100 children.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "geometry/object_axis.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "scene/scene_object.h"
#include "scene/tags/texture_tag_data.h"

namespace {

using namespace vorlan;

constexpr int32_t kPoints = 1000000;
constexpr int32_t kChildren = 100;
constexpr int32_t kObjectAxisMode = 2;

// The object is fully built first: points, two texture tags, then children. Only then is it
// cloned, and every iteration passes that same clone and matrix, so setup stays outside the timed
// loop.
void BM_ObjectAxisStep(benchmark::State& state) {
  RegisterDataTagTypes();
  RegisterDocumentTagTypes();
  RegisterPolygonTypes();
  SceneObject* object = CreatePolygonObject("Big", kPoints, 0, 0, 0);
  if (!object || !object->AddTextureTag() || !object->AddTextureTag()) {
    state.SkipWithError("no object");
    return;
  }
  Vector* points = object->GetPoints();
  // Fills a 100 x 100 x 100 grid with unit spacing: i = 123456 gives x = 56, y = 1234 % 100 = 34
  // and z = 12.
  for (int32_t i = 0; i < kPoints; ++i) points[i] = Vector(float(i % 100), float((i / 100) % 100), float(i / 10000));
  for (int32_t i = 0; i < kChildren; ++i) {
    SceneObject* child = CreatePolygonObject("Child", 0, 0, 0, 0);
    if (!child) break;
    child->SetPosition(float(i), 0, 0);
    child->InsertUnder(object);
  }
  SceneObject* copy = object->Clone(1, nullptr, 0);
  Matrix a;
  MatrixTranslation(a, Vector(-25, 10, 3));
  for (auto _ : state) {
    MoveObjectAxis(object, copy, a, kObjectAxisMode);
    benchmark::DoNotOptimize(object->GetPoints());
  }
  // Items are points only, so the reported rate spreads the cost of the tags and children over the
  // million points.
  state.SetItemsProcessed(state.iterations() * kPoints);
  copy->Delete(1);
  object->Delete(1);
}
BENCHMARK(BM_ObjectAxisStep)->Unit(benchmark::kMillisecond);

}  // namespace
