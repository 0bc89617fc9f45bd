// Per-frame scene preparation, conversion of lights, texture layers and objects
// into render records, and the first context's table preparation, all on the
// job's thread: the fixed scene with perfect spheres, with sphere meshes, and
// an emitter of 10,000 particles rendered as spheres. Time per frame. Then the
// render contexts of 1, 2, 4 and all workers, and the primary rays of a picture.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "materials/shading/shading_record.h"
#include "objects/particle_data.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/camera/perspective_projection.h"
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

// The first worker's context built and the others copied, per frame, on the
// sphere-grid scene. Each worker count runs in a child process whose CPU
// affinity gives it that many processors, since the program takes its worker
// count from the affinity mask; the child reports seconds per frame.
double ContextSecondsPerFrame(int32_t* workers) {
  constexpr int32_t kFrames = 20;
  std::optional<Document> holder;
  Document& document = holder.emplace();
  if (!bench::BuildRenderScene(&document, bench::SphereForm::kPerfect)) return -1.0;
  *workers = GetProcessorCount();
  double seconds = 0.0;
  for (int32_t f = 0; f < kFrames; ++f) {
    RenderFrame frame;
    frame.pool = PoolCreate();
    frame.document = &document;
    FillRenderParams(&frame.params, *document.GetRenderSettings(), 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    if (!PrepareSceneForFrame(&document, document.GetFirstObject(), 1.0f) || !frame.ConvertLights() ||
        !frame.ConvertScene(document.GetRenderSettings(), nullptr, 1)) {
      return -1.0;
    }
    std::unique_ptr<RenderContext[]> contexts(new RenderContext[size_t(*workers)]);
    const auto start = std::chrono::steady_clock::now();
    int32_t result = 0;
    for (int32_t w = 0; w < *workers && result == 0; ++w) {
      contexts[w].Init(w, *workers, "", &frame.params, nullptr, nullptr, nullptr, &frame, nullptr);
      result = w == 0 ? contexts[0].Build() : contexts[w].CopyFrom(&contexts[0]);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int32_t w = *workers - 1; w >= 0; --w) w ? contexts[w].ReleaseCopy() : contexts[w].Release();
    contexts.reset();
    PoolDestroy(&frame.pool);
    if (result != 0) return -1.0;
  }
  return seconds / kFrames;
}

// Runs the measurement in a child limited to `cpus` processors (0: all).
bool MeasureInChild(int32_t cpus, double* seconds, int32_t* workers) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(fds[0]);
    cpu_set_t mine, limited;
    CPU_ZERO(&limited);
    if (sched_getaffinity(0, sizeof(mine), &mine) == 0 && cpus > 0) {
      for (int32_t c = 0, taken = 0; c < CPU_SETSIZE && taken < cpus; ++c) {
        if (CPU_ISSET(c, &mine)) {
          CPU_SET(c, &limited);
          ++taken;
        }
      }
      sched_setaffinity(0, sizeof(limited), &limited);
    }
    InitThreads();
    int32_t count = 0;
    const double s = ContextSecondsPerFrame(&count);
    const double out[2] = {s, double(count)};
    const ssize_t written = write(fds[1], out, sizeof(out));
    _exit(written == ssize_t(sizeof(out)) ? 0 : 1);
  }
  close(fds[1]);
  double in[2] = {-1.0, 0.0};
  const ssize_t got = read(fds[0], in, sizeof(in));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  *seconds = in[0];
  *workers = int32_t(in[1]);
  return got == ssize_t(sizeof(in)) && WIFEXITED(status) && WEXITSTATUS(status) == 0 && in[0] >= 0.0;
}

void BM_ContextBuildAndCopies(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = 0.0;
    int32_t workers = 0;
    if (!MeasureInChild(int32_t(state.range(0)), &seconds, &workers)) {
      state.SkipWithError("the child could not build the contexts");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["workers"] = double(workers);
  }
  state.SetLabel("time per frame");
}
BENCHMARK(BM_ContextBuildAndCopies)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Every primary ray of a 640 x 480 picture at 3 x 3 oversampling.
void BM_PerspectiveScreenToRay(benchmark::State& state) {
  ProjectionSetup setup;
  setup.focal = 50.0f;
  setup.oversampling = 3;
  setup.width = bench::kSceneWidth * 3;
  setup.height = bench::kSceneHeight * 3;
  setup.x2 = setup.width - 1;
  setup.y2 = setup.height - 1;
  PerspectiveProjection projection;
  projection.Setup(setup);
  Ray ray;
  for (auto _ : state) {
    for (int32_t y = 0; y < setup.height; ++y) {
      for (int32_t x = 0; x < setup.width; ++x) {
        projection.ScreenToRay(x, y, &ray, nullptr);
        benchmark::DoNotOptimize(ray.direction);
      }
    }
  }
  state.counters["samples"] = double(setup.width) * setup.height;
}
BENCHMARK(BM_PerspectiveScreenToRay)->Unit(benchmark::kMillisecond);

}  // namespace
