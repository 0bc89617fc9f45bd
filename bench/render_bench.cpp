// Per-frame scene preparation, conversion of lights, texture layers and objects
// into render records, and the first context's table preparation, all on the
// job's thread: the fixed scene with perfect spheres, with sphere meshes, and
// an emitter of 10,000 particles rendered as spheres. Time per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include "objects/particle_data.h"
#include "platform/os/memory.h"
#include "render/context/render_context.h"
#include "render/convert/scene_preparation.h"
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

}  // namespace
