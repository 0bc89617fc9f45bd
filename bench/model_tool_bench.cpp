// One Model-tool scale step on a 1,000,000-point object (TransformObjectPoints:
// placement, the frame change and the copy's points through ApplyTransform),
// beside a plain loop applying the same matrix to the same points.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geometry/object_transform.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/scene_object.h"

namespace {

using namespace vorlan;

constexpr int32_t kPoints = 1000000;

// The world scaling of one step about the object's origin.
Matrix StepMatrix() {
  Matrix s;
  return MatrixScaling(s, Vector(0.8f, 0.8f, 0.8f));
}

void BM_ModelScaleStep(benchmark::State& state) {
  RegisterDataTagTypes();
  RegisterPolygonTypes();
  SceneObject* object = CreatePolygonObject("Big", kPoints, 0, 0, 0);
  if (!object) {
    state.SkipWithError("no object");
    return;
  }
  Vector* points = object->GetPoints();
  for (int32_t i = 0; i < kPoints; ++i) points[i] = Vector(float(i % 100), float((i / 100) % 100), float(i / 10000));
  object->SetRotation(0.3f, 0.2f, 0.1f);
  SceneObject* copy = object->Clone(1, nullptr, 0);
  const Matrix t = StepMatrix();
  for (auto _ : state) {
    TransformObjectPoints(object, copy, t, 1, 12, Matrix());
    benchmark::DoNotOptimize(object->GetPoints());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  copy->Delete(1);
  object->Delete(1);
}
BENCHMARK(BM_ModelScaleStep)->Unit(benchmark::kMillisecond);

void BM_PlainMatrixLoop(benchmark::State& state) {
  std::vector<Vector> from(kPoints), to(kPoints);
  for (int32_t i = 0; i < kPoints; ++i) from[size_t(i)] = Vector(float(i % 100), float((i / 100) % 100), float(i / 10000));
  const Matrix t = StepMatrix();
  for (auto _ : state) {
    for (int32_t i = 0; i < kPoints; ++i) {
      const Vector& p = from[size_t(i)];
      to[size_t(i)] = Vector(t.offset.x + p.x * t.v1.x + p.y * t.v2.x + p.z * t.v3.x,
                             t.offset.y + p.x * t.v1.y + p.y * t.v2.y + p.z * t.v3.y,
                             t.offset.z + p.x * t.v1.z + p.y * t.v2.z + p.z * t.v3.z);
    }
    benchmark::DoNotOptimize(to.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PlainMatrixLoop)->Unit(benchmark::kMillisecond);

}  // namespace
