// Per-frame scene preparation, conversion of lights, texture layers and objects
// into render records, and the first context's table preparation, all on the
// job's thread: the fixed scene with perfect spheres, with sphere meshes, and
// an emitter of 10,000 particles rendered as spheres. Time per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cmath>
#include <optional>
#include <vector>

#include "objects/particle_data.h"
#include "platform/os/memory.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "render/convert/scene_preparation.h"
#include "render/prepare/mesh_faces.h"
#include "render/prepare/mesh_records.h"
#include "render/render_frame.h"
#include "render_scene.h"
#include "scene/object_info.h"

namespace {

using namespace vorlan;

constexpr int32_t kParticleCount = 10000;

class BenchEmitter : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_EMITTER; }
  void GetInfo(ObjectInfo* info) override { *info = ObjectInfo{}; }
  void* GetData() override { return &info; }
  EmitterInfo info;
};

int32_t AddParticles(Document* document) {
  auto* emitter = new (9060) BenchEmitter();
  if (!emitter) return 0;
  emitter->info.rotation = 1.0f;
  emitter->info.size_var = 0.3f;
  bench::AppendObject(document, emitter);
  auto* tag = new (9060) ParticleTag();
  if (!tag || !tag->AllocateElements(kParticleCount)) return 0;
  for (int32_t i = 0; i < kParticleCount; ++i) {
    Particle& p = tag->GetParticles()[i];
    p.position = Vector(float(i % 100) * 8.0f - 400.0f, 40.0f + float(i / 100) * 4.0f, 0.0f);
    p.velocity = Vector(0.0f, 1.0f, 0.0f);
    p.axis = Vector(1.0f, 0.0f, 0.0f);
    p.age = float(i % 50) * 0.1f;
    p.flags = kParticleAlive;
  }
  emitter->InsertTag(tag, nullptr);
  return 1;
}

// Each iteration prepares and converts a freshly built document, as each frame
// does with its own copy; building it is not timed.
void PrepareAndConvert(benchmark::State& state, bench::SphereForm form, bool particles) {
  int64_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<Document> copy;
    Document& document = copy.emplace();
    if (!bench::BuildRenderScene(&document, form) || (particles && !AddParticles(&document))) {
      state.SkipWithError("the scene could not be built");
      break;
    }
    RenderFrame frame;
    frame.pool = PoolCreate();
    frame.document = &document;
    FillRenderParams(&frame.params, *document.GetRenderSettings(), 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    state.ResumeTiming();

    const int32_t ok = PrepareSceneForFrame(&document, document.GetFirstObject(), 1.0f) && frame.ConvertLights() &&
                       frame.ConvertScene(document.GetRenderSettings(), nullptr, 1);
    if (ok) {
      RenderContext context;
      context.scene = frame;
      context.params = frame.params;
      context.PrepareTables();
      benchmark::DoNotOptimize(context.scene.illuminatingCount);
    }
    records = frame.objectCount;

    state.PauseTiming();
    PoolDestroy(&frame.pool);
    copy.reset();
    if (!ok) state.SkipWithError("the conversion failed");
    state.ResumeTiming();
  }
  state.counters["records"] = double(records);
  state.SetLabel(bench::kSphereMaterialName);
}

void BM_ConvertPerfectSpheres(benchmark::State& state) {
  PrepareAndConvert(state, bench::SphereForm::kPerfect, false);
}
BENCHMARK(BM_ConvertPerfectSpheres)->Unit(benchmark::kMicrosecond);

void BM_ConvertSphereMeshes(benchmark::State& state) {
  PrepareAndConvert(state, bench::SphereForm::kMesh, false);
}
BENCHMARK(BM_ConvertSphereMeshes)->Unit(benchmark::kMicrosecond);

void BM_ConvertTenThousandParticles(benchmark::State& state) {
  PrepareAndConvert(state, bench::SphereForm::kPerfect, true);
}
BENCHMARK(BM_ConvertTenThousandParticles)->Unit(benchmark::kMillisecond);

// A subdivided plane of about 1,000,000 triangles, gently waved and smoothed at
// 40 degrees, through the per-picture mesh steps: split, element table, plane
// records, face line ranges and smooth normals.
void BM_PrepareMillionTriangleMesh(benchmark::State& state) {
  constexpr int32_t kSide = 709;  // 708 x 708 squares, two triangles each
  std::vector<Vector> points;
  std::vector<Triangle> triangles;
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      points.emplace_back(float(x), 3.0f * std::sin(0.05f * float(x + y)), float(y) + 10.0f);
    }
  }
  for (int32_t y = 0; y + 1 < kSide; ++y) {
    for (int32_t x = 0; x + 1 < kSide; ++x) {
      const int32_t i = y * kSide + x;
      triangles.push_back({i, i + 1, i + kSide + 1});
      triangles.push_back({i, i + kSide + 1, i + kSide});
    }
  }
  const SampleRegion region{0, 0, 1919, 1439};
  auto range = [](const Vector& p0, const Vector& p1, const Vector& p2) {
    auto toScreen = [](const Vector& p) { return Vector(960.0f + 800.0f * (p.x - 354.0f) / (p.z + 0.05f),
                                                        720.0f - 800.0f * p.y / (p.z + 0.05f), p.z); };
    return TriangleSampleBox(p0, p1, p2, 1, toScreen);
  };
  for (auto _ : state) {
    MemoryPool* pool = PoolCreate();
    RenderObject mesh{};
    mesh.kind = RENDER_MESH;
    mesh.points = points.data();
    mesh.pointCount = int32_t(points.size());
    mesh.triangles = triangles.data();
    mesh.triangleCount = int32_t(triangles.size());
    mesh.smooth = 1;
    mesh.smoothingAngle = 40.0f * 3.14159265f / 180.0f;
    uint8_t fate = 0;
    std::vector<int32_t> screen(size_t(MeshScreenWords(mesh)));
    const bool ok = SplitMeshQuadrangles(pool, &mesh, &fate) && MakePlaneRecords(pool, &mesh);
    if (ok) FillMeshScreenRecord(mesh, mesh.points, 1, region, range, screen.data());
    benchmark::DoNotOptimize(ElementTableSize(&mesh, 1));
    const bool smoothed = ok && MakeSmoothNormals(pool, &mesh);
    benchmark::DoNotOptimize(mesh.smoothNormals);
    PoolDestroy(&pool);
    if (!smoothed) state.SkipWithError("out of memory");
  }
  state.counters["triangles"] = double(triangles.size());
}
BENCHMARK(BM_PrepareMillionTriangleMesh)->Unit(benchmark::kMillisecond);

}  // namespace
