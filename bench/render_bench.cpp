// Per-frame scene preparation, conversion of lights, texture layers and objects
// into render records, and the first context's table preparation, all on the
// job's thread: the fixed scene with perfect spheres, with sphere meshes, and
// an emitter of 10,000 particles rendered as spheres. Time per frame. Then the
// render contexts of 1, 2, 4 and all workers, and the primary rays of a picture.
// Then the acceleration structure: the node set and every node's grid, and one
// million secondary rays (nearest hits and shadow rays from random surface
// points) for 1, 2, 4 and all workers, each with its own context copy.
// Then every first hit of the picture shaded with lights and hard shadows, for
// 1, 2, 4 and all workers, each with its own context, and the time the maps
// of two forms of the scene take to build: soft shadows (a point light's six
// maps and a spot's map of 768 texels) and a volumetric visible spot light.
// Then the build's material, light, option, mesh and object preparation on the
// sphere-grid scene's mesh form and on a million smoothed triangles.
// Then the sample lines of whole frames of both forms with one worker, with
// antialiasing None and "1.5 Edge". Then whole pictures through RenderPicture,
// both forms and both antialiasing settings, with 1, 2, 4 and all workers, and
// of the soft-shadow and volumetric forms. Last ten frames through the picture
// job's frame loop with a circling camera, plain and with scene motion blur and
// fields, for 1, 2, 4 and all workers.
// Then lens effects: a flare light in view with glow preset Default, 150 random
// reflexes and a beam glow; whole frames with and without the lens pass for 1,
// 2, 4 and all workers (their difference is the pass), and a 256 x 256 flare preview.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>
#include <vector>

#include "materials/shading/shading_record.h"
#include "objects/particle_data.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/camera/central_projection.h"
#include "render/accel/grid_node.h"
#include "render/context/render_context.h"
#include "render/effects/lens_previews.h"
#include "render/convert/render_light.h"
#include "render/intersect/hit_record.h"
#include "render/intersect/ray_queries.h"
#include "render/prepare/face_normals.h"
#include "render/prepare/preparation_tasks.h"
#include "render/convert/render_object.h"
#include "render/convert/scene_preparation.h"
#include "render/output/output_stages.h"
#include "render/render_frame.h"
#include "render/render_job.h"
#include "render/convert/conversion_stages.h"
#include "render/shade/illumination.h"
#include "render/shade/visible_light.h"
#include "render/shadow/shadow_map.h"
#include "scene/light_data.h"
#include "platform/math/rotation.h"
#include "render/shade/shade_hit.h"
#include "render/trace/render_picture.h"
#include "render/trace/sample_line.h"
#include "render/trace/visibility_buffer.h"
#include "render_picture_timing.h"
#include "render_scene.h"
#include "platform/bitmaps/bitmap.h"
#include "scene/tracks/key.h"
#include "scene/object_info.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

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
    frame.pool = CreateFramePool();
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
    frame.pool = CreateFramePool();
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
bool MeasureInChild(int32_t cpus, double* seconds, int32_t* workers,
                    double (*measure)(int32_t* workers) = &ContextSecondsPerFrame) {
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
    const double s = measure(&count);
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

// A context whose preparation steps (materials, lights, options, meshes and
// objects) add up their time; the rest of the build is not counted.
class TimedContext : public RenderContext {
 public:
  int32_t PrepareMaterials() override { return Timed([this] { return RenderContext::PrepareMaterials(); }); }
  void PrepareLights() override {
    Timed([this] {
      RenderContext::PrepareLights();
      return 0;
    });
  }
  int32_t ReconcileOptions() override { return Timed([this] { return RenderContext::ReconcileOptions(); }); }
  int32_t DisplaceMeshes() override { return Timed([this] { return RenderContext::DisplaceMeshes(); }); }
  int32_t SplitQuadrangles(int32_t trace) override {
    return Timed([this, trace] { return RenderContext::SplitQuadrangles(trace); });
  }
  int32_t BuildElementTable(int32_t trace) override {
    return Timed([this, trace] { return RenderContext::BuildElementTable(trace); });
  }
  int32_t PrepareObjects(int32_t trace) override {
    return Timed([this, trace] { return RenderContext::PrepareObjects(trace); });
  }

  double seconds = 0.0;

 private:
  template <class Step>
  int32_t Timed(const Step& step) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = step();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
  }
};

// Builds a timed first context over the converted frame, as the first of that
// many workers (whose threads share the meshes' preparation); false when it fails.
bool TimePreparation(RenderFrame* frame, double* seconds, int32_t workers = 1) {
  TimedContext context;
  context.Init(0, workers, "", &frame->params, nullptr, nullptr, nullptr, frame, nullptr);
  const int32_t result = context.Build();
  context.Release();
  *seconds = context.seconds;
  return result == 0;
}

// The preparation steps on the sphere-grid scene's mesh form, per frame.
// Arguments: spheres per row, workers (0 all). cpu_ms counts all threads.
void BM_PrepareSphereMeshScene(benchmark::State& state) {
  InitThreads();  // counts the processors
  const int32_t workers =
      std::clamp(state.range(1) ? int32_t(state.range(1)) : GetProcessorCount(), 1, kMaxRenderWorkers);
  std::optional<Document> holder;
  Document& document = holder.emplace();
  if (!bench::BuildRenderScene(&document, bench::SphereForm::kMesh, int32_t(state.range(0)))) {
    state.SkipWithError("the scene could not be built");
    return;
  }
  double cpuSeconds = 0.0;
  for (auto _ : state) {
    // Each frame converts a copy, as the render job does: the conversion moves
    // the mesh points into world space in place.
    Document copy;
    if (!document.CopyTo(&copy)) {
      state.SkipWithError("the scene could not be copied");
      break;
    }
    RenderFrame frame;
    frame.pool = CreateFramePool();
    frame.document = &copy;
    FillRenderParams(&frame.params, *copy.GetRenderSettings(), 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    double seconds = 0.0;
    bool ok = PrepareSceneForFrame(&copy, copy.GetFirstObject(), 1.0f) && frame.ConvertLights() &&
              frame.ConvertScene(copy.GetRenderSettings(), nullptr, 1);
    const double cpu = bench::ProcessCpuSeconds();
    ok = ok && TimePreparation(&frame, &seconds, workers);
    cpuSeconds += bench::ProcessCpuSeconds() - cpu;
    PoolDestroy(&frame.pool);
    if (!ok) {
      state.SkipWithError("the preparation failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["workers"] = workers;
  // The whole build (acceleration structure included), every thread.
  state.counters["cpu_ms"] = 1000.0 * cpuSeconds / double(std::max<int64_t>(state.iterations(), 1));
  state.SetLabel("time per frame");
}
BENCHMARK(BM_PrepareSphereMeshScene)
    ->ArgsProduct({{8, 100}, {1, 0}})
    ->ArgNames({"side", "workers"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The render job's private copy of the sphere-grid scene's mesh form and its
// freeing (the time is both; copy_ms and free_ms each). Arguments: spheres per row.
void BM_RenderJobCopy(benchmark::State& state) {
  std::optional<Document> holder;
  Document& document = holder.emplace();
  if (!bench::BuildRenderScene(&document, bench::SphereForm::kMesh, int32_t(state.range(0)))) {
    state.SkipWithError("the scene could not be built");
    return;
  }
  double copySeconds = 0.0, freeSeconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Document copy;
    if (!document.CopyTo(&copy)) {
      state.SkipWithError("the scene could not be copied");
      break;
    }
    const double copied = bench::SecondsSince(start);
    start = std::chrono::steady_clock::now();
    copy.FreeContents();
    const double freed = bench::SecondsSince(start);
    copySeconds += copied;
    freeSeconds += freed;
    state.SetIterationTime(copied + freed);
  }
  const double n = double(std::max<int64_t>(state.iterations(), 1));
  state.counters["copy_ms"] = 1000.0 * copySeconds / n;
  state.counters["free_ms"] = 1000.0 * freeSeconds / n;
}
BENCHMARK(BM_RenderJobCopy)->Arg(8)->Arg(100)->ArgName("side")->UseManualTime()->Unit(benchmark::kMillisecond);

// A subdivided plane of about 1,000,000 triangles in front of the camera,
// gently waved and smoothed at 40 degrees, through the same steps per frame.
void BM_PrepareMillionTriangleMesh(benchmark::State& state) {
  constexpr int32_t kSide = 709;  // 708 x 708 squares, two triangles each
  std::vector<Vector> points;
  std::vector<Triangle> triangles;
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      points.emplace_back(float(x) - 354.0f, 3.0f * std::sin(0.05f * float(x + y)) - 20.0f, float(y) + 10.0f);
    }
  }
  for (int32_t y = 0; y + 1 < kSide; ++y) {
    for (int32_t x = 0; x + 1 < kSide; ++x) {
      const int32_t i = y * kSide + x;
      triangles.push_back({i, i + 1, i + kSide + 1});
      triangles.push_back({i, i + kSide + 1, i + kSide});
    }
  }
  RenderSettings settings;
  bench::SetRenderSceneSettings(&settings);
  for (auto _ : state) {
    RenderFrame frame;
    frame.pool = CreateFramePool();
    FillRenderParams(&frame.params, settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    frame.focalLength = 50.0f;
    auto* mesh = static_cast<RenderObject*>(PoolAlloc(frame.pool, int32_t(sizeof(RenderObject)), true));
    double seconds = 0.0;
    bool ok = mesh != nullptr;
    if (ok) {
      mesh->kind = RENDER_MESH;
      mesh->points = points.data();
      mesh->pointCount = int32_t(points.size());
      mesh->triangles = triangles.data();
      mesh->triangleCount = int32_t(triangles.size());
      mesh->centre = Vector(0.0f, -20.0f, 364.0f);
      mesh->halfSize = Vector(354.0f, 3.0f, 354.0f);
      mesh->visibility = 1.0f;
      mesh->smooth = 1;
      mesh->smoothingAngle = 40.0f * 3.14159265f / 180.0f;
      frame.objects = mesh;
      frame.objectCount = 1;
      ok = TimePreparation(&frame, &seconds);
    }
    PoolDestroy(&frame.pool);
    if (!ok) {
      state.SkipWithError("out of memory");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["triangles"] = double(triangles.size());
  state.SetLabel("time per frame");
}
BENCHMARK(BM_PrepareMillionTriangleMesh)->UseManualTime()->Unit(benchmark::kMillisecond);

// One frame of the sphere-grid scene with its contexts built (the first) and
// copied (the others); the render settings ask for traced rays.
class TracedFrame {
 public:
  ~TracedFrame() {
    for (int32_t w = workers_ - 1; w >= 0; --w) w ? contexts_[w].ReleaseCopy() : contexts_[w].Release();
    contexts_.reset();
    PoolDestroy(&frame_.pool);
  }
  // antialiasing: the settings value (-1 keeps the scene's "1.5 Edge"); adjust
  // changes the built document before it is converted.
  bool Make(bench::SphereForm form, int32_t workers, int32_t antialiasing = -1,
            void (*adjust)(Document*) = nullptr, int32_t side = 8) {
    if (!bench::BuildRenderScene(&document_.emplace(), form, side)) return false;
    Document& document = *document_;
    if (antialiasing >= 0) document.GetRenderSettings()->antialiasing = antialiasing;
    if (adjust) adjust(&document);
    if (output_.Init(bench::kSceneWidth, bench::kSceneHeight, 24) != 1) return false;
    frame_.pool = CreateFramePool();
    frame_.document = &document;
    FillRenderParams(&frame_.params, *document.GetRenderSettings(), 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    if (!PrepareSceneForFrame(&document, document.GetFirstObject(), 1.0f) || !frame_.ConvertLights() ||
        !frame_.ConvertScene(document.GetRenderSettings(), nullptr, 1)) {
      return false;
    }
    workers_ = workers;
    contexts_.reset(new RenderContext[size_t(workers)]);
    for (int32_t w = 0; w < workers; ++w) {
      contexts_[w].Init(w, workers, "", &frame_.params, nullptr, &output_, nullptr, &frame_, nullptr);
      if ((w == 0 ? contexts_[0].Build() : contexts_[w].CopyFrom(&contexts_[0])) != 0) return false;
      // The first hits are traced even where the options need no secondary rays.
      if (w == 0 && contexts_[0].gridNodeCount == 0 && !contexts_[0].BuildAccelerationStructure()) return false;
    }
    return contexts_[0].gridNodeCount > 0 && contexts_[0].scene.lightCount > 0;
  }
  RenderContext& Context(int32_t w) { return contexts_[w]; }

 private:
  std::optional<Document> document_;
  Bitmap output_;
  RenderFrame frame_;
  std::unique_ptr<RenderContext[]> contexts_;
  int32_t workers_ = 0;
};

// The grids of faces, which the renderer leaves to the queries, taken from a
// shared counter here. The nodes the grids ahead take are left to them, as a
// picture's bands do (a worker that skipped the grids ahead took them here,
// the root among them, and the calling thread waited for it).
void BuildRestOfGrids(RenderContext* context, std::atomic<int32_t>* next) {
  // Sixteen at a time, as the grids ahead: one shared counter per node cost
  // more than a sphere's grid.
  constexpr int32_t kBatch = 16;
  for (int32_t first = next->fetch_add(kBatch); first < context->gridNodeCount; first = next->fetch_add(kBatch)) {
    for (int32_t i = first; i < std::min(first + kBatch, context->gridNodeCount); ++i) {
      GridNode& node = context->gridNodes[i];
      const bool ahead = !node.listed || node.childCount > 0 || !GridListsMeshes(node, context->scene);
      if (!ahead && !node.cells.load(std::memory_order_acquire)) node.Build(context);
    }
  }
}

// One further worker of the grid build: the grids ahead, then its share of the rest.
class GridBuildWorker : public Thread {
 public:
  GridBuildWorker() { SetStackBytes(kRenderStackBytes); }
  ~GridBuildWorker() override { End(); }
  int32_t Main() override {
    begun = std::chrono::steady_clock::now();
    BuildGridsAhead(context);
    ahead = std::chrono::steady_clock::now();
    BuildRestOfGrids(context, next);
    return 1;
  }
  RenderContext* context = nullptr;
  std::atomic<int32_t>* next = nullptr;
  std::chrono::steady_clock::time_point begun, ahead;
};

// The node set made again and every node's grid built, as a picture does: the
// building thread makes the node set, wakes the further workers and begins on
// the grids ahead at once, the workers joining as they wake; then the rest.
// The build ends when every grid is there; a worker that woke too late to
// take any is not waited for (it is joined outside the timing).
// Arguments: spheres per row, workers (0 all), and 1 when the further workers
// run on threads kept across the builds (as a render's phases do) instead of
// new ones. start_ms is the wait from the node set until the last further
// worker begins, ahead_ms until the last one has left the grids ahead, both
// 0 with one worker (all on the building thread, which, unlike a picture of
// one worker, builds the grids ahead too, so that both do the same work);
// launch_ms is what starting the further workers cost the building thread,
// own_ahead_ms its own time in the grids ahead.
void GridBuild(benchmark::State& state, bench::SphereForm form) {
  InitThreads();
  const int32_t side = int32_t(state.range(0));
  const int32_t workers = std::clamp(state.range(1) ? int32_t(state.range(1)) : GetProcessorCount(), 1, kMaxRenderWorkers);
  const bool kept = state.range(2) != 0;
  ThreadWakeNanos();
  ThreadPark park;
  int64_t cells = 0;
  double setSeconds = 0.0, cpuSeconds = 0.0, startSeconds = 0.0, aheadSeconds = 0.0;
  double launchSeconds = 0.0, ownAheadSeconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    TracedFrame traced;
    if (!traced.Make(form, workers, -1, nullptr, side)) {
      state.SkipWithError("the scene could not be prepared");
      break;
    }
    RenderContext& context = traced.Context(0);
    std::atomic<int32_t> next{0};
    std::vector<std::unique_ptr<GridBuildWorker>> threads;
    for (int32_t w = 1; w < workers; ++w) {
      threads.push_back(std::make_unique<GridBuildWorker>());
      threads.back()->context = &traced.Context(w);
      threads.back()->next = &next;
      if (kept) threads.back()->SetPark(&park);
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double cpu = bench::ProcessCpuSeconds();
    int32_t ok = context.BuildAccelerationStructure();
    const auto setDone = std::chrono::steady_clock::now();
    setSeconds += std::chrono::duration<double>(setDone - start).count();
    for (int32_t w = 0; ok && w < workers; ++w) {
      traced.Context(w).gridNodes = context.gridNodes;
      traced.Context(w).gridNodeCount = context.gridNodeCount;
      traced.Context(w).sharedGrids = context.sharedGrids;
      traced.Context(w).gridsAhead = context.gridsAhead;
    }
    std::vector<Thread*> others;
    for (auto& t : threads) others.push_back(t.get());
    if (ok && !others.empty()) ok = Thread::StartAll(others.data(), int32_t(others.size()), 0);
    const auto launched = std::chrono::steady_clock::now();
    if (ok) BuildGridsAhead(&context);
    const auto ownAhead = std::chrono::steady_clock::now();
    BuildRestOfGrids(&context, &next);
    // Nodes another thread still builds: Build waits for them (or builds a
    // small one again).
    for (int32_t i = 0; ok && i < context.gridNodeCount; ++i) {
      ok = context.gridNodes[i].cells.load(std::memory_order_acquire) || context.gridNodes[i].Build(&context);
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    state.PauseTiming();
    for (auto& t : threads) t->Wait();
    cpuSeconds += bench::ProcessCpuSeconds() - cpu;
    auto lastBegun = setDone, lastAhead = setDone;
    for (auto& t : threads) {
      lastBegun = std::max(lastBegun, t->begun);
      lastAhead = std::max(lastAhead, t->ahead);
    }
    startSeconds += std::chrono::duration<double>(lastBegun - setDone).count();
    launchSeconds += std::chrono::duration<double>(launched - setDone).count();
    ownAheadSeconds += std::chrono::duration<double>(ownAhead - launched).count();
    aheadSeconds += std::chrono::duration<double>(lastAhead - setDone).count();
    cells = 0;
    for (int32_t i = 0; i < context.gridNodeCount; ++i) {
      ok = ok && context.gridNodes[i].cells.load() != nullptr;
      cells += int64_t(context.gridNodes[i].nx) * context.gridNodes[i].ny * context.gridNodes[i].nz;
    }
    state.counters["nodes"] = double(context.gridNodeCount);
    if (!ok) state.SkipWithError("a grid could not be built");
    threads.clear();
    state.ResumeTiming();
  }
  state.counters["cells"] = double(cells);
  state.counters["workers"] = double(workers);
  // The node set alone (one thread) and the CPU time of all threads, which a
  // loaded machine does not stretch.
  const double n = double(std::max<int64_t>(state.iterations(), 1));
  state.counters["set_ms"] = 1000.0 * setSeconds / n;
  state.counters["cpu_ms"] = 1000.0 * cpuSeconds / n;
  state.counters["start_ms"] = 1000.0 * startSeconds / n;
  state.counters["ahead_ms"] = 1000.0 * aheadSeconds / n;
  state.counters["launch_ms"] = 1000.0 * launchSeconds / n;
  state.counters["own_ahead_ms"] = 1000.0 * ownAheadSeconds / n;
  state.counters["wake_us"] = double(ThreadWakeNanos()) / 1000.0;
}

void BM_GridBuildPerfectSpheres(benchmark::State& state) { GridBuild(state, bench::SphereForm::kPerfect); }
BENCHMARK(BM_GridBuildPerfectSpheres)
    ->ArgsProduct({{8, 100}, {1, 0}, {0, 1}})
    ->ArgNames({"side", "workers", "kept"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
void BM_GridBuildSphereMeshes(benchmark::State& state) { GridBuild(state, bench::SphereForm::kMesh); }
BENCHMARK(BM_GridBuildSphereMeshes)
    ->ArgsProduct({{8, 100}, {1, 0}, {0, 1}})
    ->ArgNames({"side", "workers", "kept"})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// A point on a sphere or a face, its element and a direction away from it.
struct SurfaceStart {
  Vector point, direction;
  int32_t element;
};

std::vector<SurfaceStart> SurfaceStarts(RenderContext& context, int32_t count) {
  std::mt19937 random(126);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), share(0.0f, 1.0f);
  std::vector<RenderObject*> solids;
  for (int32_t k = 0; k < context.scene.objectCount; ++k) {
    RenderObject& o = context.scene.objects[k];
    if (o.kind == RENDER_SPHERE || (o.kind == RENDER_MESH && o.triangleCount + o.quadrangleCount > 0)) solids.push_back(&o);
  }
  std::vector<SurfaceStart> starts;
  while (!solids.empty() && int32_t(starts.size()) < count) {
    RenderObject& o = *solids[size_t(random() % solids.size())];
    Vector n(unit(random), unit(random), unit(random));
    if (Vector::Length(n) < 0.01f) continue;
    Vector::Normalized(n, n);
    SurfaceStart s;
    s.element = o.firstTriangleIndex;
    s.point = Vector(o.centre.x + o.halfSize.x * n.x, o.centre.y + o.halfSize.x * n.y, o.centre.z + o.halfSize.x * n.z);
    if (o.kind == RENDER_MESH) {
      // A triangle's point by its barycentric shares; quadrangles by their first triangle.
      const int32_t face = int32_t(random() % uint32_t(o.triangleCount + o.quadrangleCount));
      const bool triangle = face < o.triangleCount;
      const int32_t* corners = triangle ? &o.triangles[face].a : &o.quadrangles[face - o.triangleCount].a;
      const float* plane = triangle ? o.trianglePlanes + kTrianglePlaneReals * face
                                    : o.quadranglePlanes + kQuadranglePlaneReals * (face - o.triangleCount);
      float a = share(random), b = share(random);
      if (a + b > 1.0f) a = 1.0f - a, b = 1.0f - b;
      const Vector &p0 = o.points[corners[0]], &p1 = o.points[corners[1]], &p2 = o.points[corners[2]];
      s.point = Vector(p0.x + a * (p1.x - p0.x) + b * (p2.x - p0.x), p0.y + a * (p1.y - p0.y) + b * (p2.y - p0.y),
                       p0.z + a * (p1.z - p0.z) + b * (p2.z - p0.z));
      s.element = (triangle ? o.firstTriangleIndex : o.firstQuadrangleIndex - o.triangleCount) + face;
      n = Vector(plane[0], plane[1], plane[2]);
    }
    // A direction into the half space the normal faces.
    Vector d(unit(random), unit(random), unit(random));
    if (VectorDot(d, n) < 0.0f) d = Vector(-d.x, -d.y, -d.z);
    if (Vector::Length(d) < 0.01f) continue;
    Vector::Normalized(s.direction, d);
    starts.push_back(s);
  }
  return starts;
}

// One million rays per worker count: half nearest hits, half shadow rays
// towards the light, the starts split evenly over the workers.
void BM_SecondaryRays(benchmark::State& state) {
  constexpr int32_t kRays = 1000000;
  const auto form = state.range(1) ? bench::SphereForm::kMesh : bench::SphereForm::kPerfect;
  InitThreads();  // counts the processors
  const int32_t workers =
      std::clamp(state.range(0) ? int32_t(state.range(0)) : GetProcessorCount(), 1, kMaxRenderWorkers);
  TracedFrame traced;
  if (!traced.Make(form, workers)) {
    state.SkipWithError("the scene could not be prepared");
    return;
  }
  const std::vector<SurfaceStart> starts = SurfaceStarts(traced.Context(0), kRays / 2);
  int64_t hits = 0;
  for (auto _ : state) {
    std::vector<std::thread> threads;
    std::vector<int64_t> found(size_t(workers), 0);
    const auto begin = std::chrono::steady_clock::now();
    for (int32_t w = 0; w < workers; ++w) {
      threads.emplace_back([&, w] {
        RenderContext& context = traced.Context(w);
        const RenderLight* light = &context.scene.lights[0];
        for (size_t i = size_t(w); i < starts.size(); i += size_t(workers)) {
          const SurfaceStart& s = starts[i];
          Ray ray;
          ray.origin.Set(s.point.x, s.point.y, s.point.z);
          ray.direction.Set(s.direction.x, s.direction.y, s.direction.z);
          HitRecord hit;
          found[size_t(w)] += FindNearestHit(&context, &ray, &hit, 0, s.element, 0);
          const Vector to(light->matrix.offset.x - s.point.x, light->matrix.offset.y - s.point.y,
                          light->matrix.offset.z - s.point.z);
          Vector direction;
          Vector::Normalized(direction, to);
          Vector colour(1.0f, 1.0f, 1.0f);
          TraceShadowRay(&context, light, s.point, direction, Vector::Length(to), s.element, &colour);
          benchmark::DoNotOptimize(colour);
        }
      });
    }
    for (std::thread& t : threads) t.join();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    hits = 0;
    for (const int64_t f : found) hits += f;
  }
  state.counters["workers"] = double(workers);
  state.counters["rays/s"] = benchmark::Counter(double(2 * starts.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["hit share"] = double(hits) / double(starts.size());
  state.SetLabel(form == bench::SphereForm::kMesh ? "sphere meshes, time per million rays" : "perfect spheres, time per million rays");
}
BENCHMARK(BM_SecondaryRays)
    ->ArgsProduct({{1, 2, 4, 0}, {0, 1}})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

int32_t BenchWorkers(const benchmark::State& state) {
  return std::clamp(state.range(0) ? int32_t(state.range(0)) : GetProcessorCount(), 1, kMaxRenderWorkers);
}

// Runs sample(context, ray, hit or null, distance) for every primary ray of the
// supersampled frame, the lines split over the workers; one frame per
// iteration, timed by hand. Counts the rays that hit.
template <class Sample>
void TimeFrames(benchmark::State& state, TracedFrame& traced, int32_t workers, Sample sample) {
  int64_t hits = 0;
  for (auto _ : state) {
    std::vector<std::thread> threads;
    std::vector<int64_t> count(size_t(workers), 0);
    const auto begin = std::chrono::steady_clock::now();
    for (int32_t w = 0; w < workers; ++w) {
      threads.emplace_back([&, w] {
        RenderContext& context = traced.Context(w);
        for (int32_t y = w; y < context.height; y += workers) {
          context.sampleY = y;
          for (int32_t x = 0; x < context.width; ++x) {
            context.sampleX = x;
            Ray ray;
            context.projection->ScreenToRay(x, y, &ray, nullptr);
            HitRecord hit;
            const bool found = FindNearestHit(&context, &ray, &hit, 0, 0, 0);
            const DVector d{hit.point.x - ray.origin.x, hit.point.y - ray.origin.y, hit.point.z - ray.origin.z};
            sample(context, ray, found ? &hit : nullptr, found ? float(std::sqrt(DVectorDot(d, d))) : 1e6f);
            count[size_t(w)] += found ? 1 : 0;
          }
        }
      });
    }
    for (std::thread& t : threads) t.join();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    hits = 0;
    for (const int64_t c : count) hits += c;
  }
  state.counters["workers"] = double(workers);
  state.counters["hits"] = double(hits);
  state.SetLabel("time per frame");
}

// Shades a first hit with the scene's lights and shadows.
void ShadeSample(RenderContext& context, Ray& ray, HitRecord* hit, float distance) {
  if (!hit) return;
  Ray reflected, transmitted;
  ShadeHit(&context.shading, &ray, &reflected, &transmitted, hit, distance, 1, 1, 1, 1, 1);
  benchmark::DoNotOptimize(context.shading.color);
}

// Every first hit of the picture (all samples of the supersampled frame),
// shaded with the scene's lights; the lines split over the workers.
void BM_ShadeFirstHits(benchmark::State& state) {
  InitThreads();
  InstallIlluminationServices();
  const int32_t workers = BenchWorkers(state);
  TracedFrame traced;
  if (!traced.Make(bench::SphereForm::kPerfect, workers)) {
    state.SkipWithError("the scene could not be prepared");
    return;
  }
  for (int32_t w = 0; w < workers; ++w) {
    traced.Context(w).params.shadowMode = 1;
    for (int32_t k = 0; k < traced.Context(w).scene.lightCount; ++k) traced.Context(w).scene.lights[k].shadowType = 2;
  }
  TimeFrames(state, traced, workers, ShadeSample);
}
BENCHMARK(BM_ShadeFirstHits)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// 10 frames of the sphere-grid scene at 320 x 240 through the picture job's
// frame loop, the camera circling the grid once: plain, and with scene motion
// blur 1 (5 sub-frames) and fields, so ten pictures a frame. Time per frame for
// 1, 2, 4 and all workers, each in a child limited to that many processors.
constexpr int32_t kLoopFrames = 10;

double FrameLoopSecondsPerFrame(bool blurred, int32_t* workers) {
  RegisterConversionStages();
  RegisterOutputStages();
  RegisterPictureStage();
  InstallIlluminationServices();
  std::optional<Document> holder;
  Document& source = holder.emplace();
  if (!bench::BuildRenderScene(&source, bench::SphereForm::kPerfect)) return -1.0;
  // The camera hangs below a pivot whose heading turns once in the ten frames.
  SceneObject* camera = source.GetActiveCamera();
  SceneObject* pivot = AllocObject(5100);
  Track* turn = AllocTrack(TRACK_DIRECTION);
  if (!pivot || !turn) return -1.0;
  source.InsertObject(pivot, nullptr, nullptr, 0);
  camera->Unlink();
  source.InsertObject(camera, pivot, nullptr, 0);
  pivot->InsertTrack(turn, 0);
  Sequence* sequence = AllocSequence(turn);
  Time from, to;
  sequence->SetStart(from.Set(0, 25));
  sequence->SetEnd(to.Set(kLoopFrames, 25));
  turn->InsertSequence(sequence);
  for (int32_t k = 0; k < 2; ++k) {
    Key* key = AllocKey(turn);
    PSRKeyData::Of(key)->value = Vector(float(k * 2.0 * 3.14159265358979), 0.0f, 0.0f);
    Time at;
    key->SetTime(at.Set(k * kLoopFrames, 25));
    sequence->InsertKey(key);
  }
  Bitmap port;
  if (port.Init(320, 240, 24) != 1) return -1.0;
  RenderJob job;
  RenderRequest request;
  request.document = &source;
  request.port = &port;
  request.askUser = 0;
  request.settings = *source.GetRenderSettings();
  request.settings.width = 320;
  request.settings.height = 240;
  request.settings.frameRate = 25;
  request.settings.frameRange = 0;
  request.settings.from.Set(0, 25);
  request.settings.to.Set(kLoopFrames - 1, 25);
  request.settings.sceneMotionBlur = blurred ? 1 : 0;
  request.settings.fieldRendering = blurred ? 1 : 0;
  *workers = GetProcessorCount();
  if (!job.Prepare(request)) return -1.0;
  const auto start = std::chrono::steady_clock::now();
  job.Start(false, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return job.logRecord.result == RENDER_FINISHED ? seconds / kLoopFrames : -1.0;
}

double PlainFrames(int32_t* workers) { return FrameLoopSecondsPerFrame(false, workers); }
double BlurredFieldFrames(int32_t* workers) { return FrameLoopSecondsPerFrame(true, workers); }

void FrameLoop(benchmark::State& state, double (*measure)(int32_t*)) {
  for (auto _ : state) {
    double seconds = 0.0;
    int32_t workers = 0;
    if (!MeasureInChild(int32_t(state.range(0)), &seconds, &workers, measure)) {
      state.SkipWithError("the frames could not be rendered");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["workers"] = double(workers);
  }
  state.SetLabel("time per frame");
}
void BM_FrameLoopPlain(benchmark::State& state) { FrameLoop(state, &PlainFrames); }
BENCHMARK(BM_FrameLoopPlain)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_FrameLoopBlurAndFields(benchmark::State& state) { FrameLoop(state, &BlurredFieldFrames); }
BENCHMARK(BM_FrameLoopBlurAndFields)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A light above the middle of the sphere grid, looking down.
SceneObject* AddSpotAbove(Document* document) {
  SceneObject* spot = bench::AppendObject(document, AllocObject(OBJECT_LIGHT));
  if (!spot) return nullptr;
  spot->SetPosition(0.0f, 800.0f, 0.0f);
  Vector hpb;
  VectorToHpb(hpb, 0.0f, -1.0f, 0.0f);
  spot->SetRotation(hpb.x, hpb.y, 0.0f);
  auto* data = static_cast<LightData*>(spot->GetData());
  data->spot = 1;
  data->angle = 1.2f;
  return spot;
}

// Soft shadows everywhere: the point light's six maps of 256 and a spot's
// map of 768 texels.
void SoftShadowScene(Document* document) {
  document->GetRenderSettings()->shadow = 2;
  for (SceneObject* o = document->GetFirstObject(); o; o = o->GetNext()) {
    if (o->GetType() == OBJECT_LIGHT) static_cast<LightData*>(o->GetData())->shadowmap = SHD_SOFT;
  }
  if (SceneObject* spot = AddSpotAbove(document)) {
    auto* data = static_cast<LightData*>(spot->GetData());
    data->shadowmap = SHD_SOFT;
    data->mapsize = 3;
    data->color = Vector(0.5f, 0.5f, 0.5f);
  }
}

// A volumetric visible spot light shadowed by its map.
void VolumetricSpotScene(Document* document) {
  document->GetRenderSettings()->shadow = 2;
  document->GetRenderSettings()->volumetricLighting = 1;
  if (SceneObject* spot = AddSpotAbove(document)) {
    auto* data = static_cast<LightData*>(spot->GetData());
    data->shadowmap = SHD_SOFT;
    data->mapsize = 2;
    data->decay = VISIBLE_LIGHT_XYZ_DECREASING;
    data->rad = Vector(500.0f, 500.0f, 900.0f);
    data->volumetric = 1;
    data->dust = 0.2f;
    data->sampledistance = 20.0f;
  }
}

int32_t PictureWorkerCount(int64_t argument);

// The maps of the first context built again, once per iteration, by as many
// threads as the argument gives workers (0 all), on a kept park as a render job's.
void MapBuild(benchmark::State& state, void (*scene)(Document*)) {
  TracedFrame traced;
  if (!traced.Make(bench::SphereForm::kPerfect, 1, -1, scene)) {
    state.SkipWithError("the scene could not be prepared");
    return;
  }
  RenderContext& context = traced.Context(0);
  ThreadPark park;
  context.workerCount = PictureWorkerCount(state.range(0));
  context.threadPark = &park;
  int32_t maps = 0;
  for (auto _ : state) {
    context.ReleaseShadowMaps();
    if (!context.BuildShadowMaps()) state.SkipWithError("a map could not be built");
  }
  for (int32_t k = 0; k < context.scene.lightCount; ++k) {
    for (ShadowMap* map : context.scene.lights[k].shadowMaps) maps += map ? 1 : 0;
  }
  state.counters["maps"] = double(maps);
  state.SetLabel("map build time");
}

void BM_SoftShadowMapBuild(benchmark::State& state) { MapBuild(state, SoftShadowScene); }
BENCHMARK(BM_SoftShadowMapBuild)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("workers")->Unit(benchmark::kMillisecond);
void BM_VolumetricSpotMapBuild(benchmark::State& state) { MapBuild(state, VolumetricSpotScene); }
BENCHMARK(BM_VolumetricSpotMapBuild)->Arg(1)->Arg(8)->ArgName("workers")->Unit(benchmark::kMillisecond);


// The whole picture's sample lines with one worker, line by line as the band
// loop walks them: visibility buffer, traced samples and their bytes. With
// "1.5 Edge" the sample rows are not yet downsampled.
void SampleLines(benchmark::State& state, bench::SphereForm form) {
  InitThreads();
  InstallIlluminationServices();
  const int32_t antialiasing = int32_t(state.range(0));
  TracedFrame traced;
  if (!traced.Make(form, 1, antialiasing)) {
    state.SkipWithError("the scene could not be prepared");
    return;
  }
  RenderContext& context = traced.Context(0);
  const int32_t g = context.params.oversampling;
  for (auto _ : state) {
    for (int32_t row = context.params.y1; row <= context.params.y2; ++row) {
      ClearSampleCaches(&context);
      for (int32_t sub = g - 1; sub >= 0; --sub) {
        context.sampleY = row * g + sub;
        RasterizeSampleLine(&context, context.sampleY);
        RenderSampleLine(&context, 1);
      }
    }
  }
  state.counters["oversampling"] = double(g);
  state.SetLabel(antialiasing ? "1.5 Edge, time per frame" : "antialiasing None, time per frame");
}

void BM_SampleLinesPerfectSpheres(benchmark::State& state) { SampleLines(state, bench::SphereForm::kPerfect); }
BENCHMARK(BM_SampleLinesPerfectSpheres)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_SampleLinesSphereMeshes(benchmark::State& state) { SampleLines(state, bench::SphereForm::kMesh); }
BENCHMARK(BM_SampleLinesSphereMeshes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Whole pictures of the sphere-grid scene changed by adjust, time per frame;
// the hash of the last picture, or 0.
template <class Adjust>
uint32_t TimePictures(benchmark::State& state, bench::SphereForm form, int32_t workers, Adjust adjust) {
  InitThreads();
  InstallIlluminationServices();
  std::optional<Document> holder;
  Document& document = holder.emplace();
  Bitmap picture;
  if (!bench::BuildRenderScene(&document, form) || picture.Init(bench::kSceneWidth, bench::kSceneHeight, 24) != 1) {
    state.SkipWithError("the scene could not be made");
    return 0;
  }
  adjust(&document);
  // The render job keeps its threads from picture to picture.
  ThreadPark park;
  double build = 0.0, ahead = 0.0, bands = 0.0, cpu = 0.0;
  for (auto _ : state) {
    bench::JobPhases phases;
    double cpuSeconds = 0.0;
    const double seconds = bench::RenderPictureOnce(&document, workers, &picture, &cpuSeconds, &phases, &park);
    if (seconds < 0.0) {
      state.SkipWithError("the render failed");
      return 0;
    }
    state.SetIterationTime(seconds);
    build += phases.build;
    ahead += phases.ahead;
    bands += phases.bands;
    cpu += cpuSeconds;
  }
  state.counters["workers"] = workers;
  // The picture's phases: the first context's build (preparation runs, node
  // set, root grid), the calling thread's grids ahead, the bands and the rest.
  const double n = double(std::max<int64_t>(state.iterations(), 1));
  state.counters["build_ms"] = 1000.0 * build / n;
  state.counters["ahead_ms"] = 1000.0 * ahead / n;
  state.counters["bands_ms"] = 1000.0 * bands / n;
  // All threads, which a loaded machine does not stretch.
  state.counters["cpu_ms"] = 1000.0 * cpu / n;
  return bench::PictureHash(picture);
}

// 0 stands for all processors, counted once the thread layer has counted them.
int32_t PictureWorkerCount(int64_t argument) {
  InitThreads();
  return argument > 0 ? int32_t(argument) : GetProcessorCount();
}

// Arguments: sphere form (0 perfect, 1 mesh), antialiasing setting (0 None,
// 1 "1.5 Edge"), workers (0 all). Time per frame.
void BM_RenderPicture(benchmark::State& state) {
  const auto form = state.range(0) == 0 ? bench::SphereForm::kPerfect : bench::SphereForm::kMesh;
  const int32_t antialiasing = int32_t(state.range(1));
  TimePictures(state, form, PictureWorkerCount(state.range(2)),
               [antialiasing](Document* d) { d->GetRenderSettings()->antialiasing = antialiasing; });
}
BENCHMARK(BM_RenderPicture)
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 2, 4, 0}})
    ->ArgNames({"mesh", "aa", "workers"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Whole pictures of the sphere-grid scene with soft shadows (0) or a
// volumetric visible spot light (1), by worker count (0 all). Time per frame,
// maps included.
void BM_RenderPictureShadowMaps(benchmark::State& state) {
  TimePictures(state, bench::SphereForm::kPerfect, PictureWorkerCount(state.range(1)),
               state.range(0) == 0 ? SoftShadowScene : VolumetricSpotScene);
  state.SetLabel(state.range(0) == 0 ? "soft shadows, time per frame" : "volumetric spot, time per frame");
}
BENCHMARK(BM_RenderPictureShadowMaps)
    ->ArgsProduct({{0, 1}, {1, 2, 4, 0}})
    ->ArgNames({"volumetric", "workers"})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The soft-shadow scene's point light and spot with maps of the given size
// byte (1) or the same lights tracing shadow rays (0), by worker count (0
// all): the maps must not cost more than the rays they spare.
void BM_SoftShadowsMapsOrTraced(benchmark::State& state) {
  const bool maps = state.range(0) != 0;
  const int32_t sizeByte = int32_t(state.range(1));
  const uint32_t hash =
      TimePictures(state, bench::SphereForm::kPerfect, PictureWorkerCount(state.range(2)), [=](Document* document) {
    SoftShadowScene(document);
    for (SceneObject* o = document->GetFirstObject(); o; o = o->GetNext()) {
      if (o->GetType() != OBJECT_LIGHT) continue;
      auto* data = static_cast<LightData*>(o->GetData());
      data->shadowmap = maps ? SHD_SOFT : SHD_HARD;
      data->mapsize = sizeByte;
    }
  });
  // Changes that must keep the pictures keep this.
  char label[64];
  std::snprintf(label, sizeof(label), "%s, time per frame, picture %08x", maps ? "maps" : "traced", unsigned(hash));
  state.SetLabel(label);
}
BENCHMARK(BM_SoftShadowsMapsOrTraced)
    ->ArgsProduct({{1, 0}, {1, 3}, {1, 2, 4, 8}})
    ->ArgNames({"maps", "size", "workers"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The lens settings of the flare light: glow preset 2 (Default), reflex preset
// 14 (150 random reflexes) and a tapered, grouped beam glow.
void SetFlareLight(LightData* data) {
  data->SetLensPresets(2, 14);
  data->glow_preset = 2;
  data->reflex_preset = 14;
  data->reflex_count = 150;
  LensBeam& beam = data->beams[0];
  beam.type = 1;
  beam.beams = 48;
  beam.breaks = 6;
  beam.random_distribution = 1;
  beam.random_length = 1;
  beam.star_like = 1;
  beam.size = 0.3f;
  beam.r = 1.0f;
  beam.width = 0.4f;
  beam.thickness = 0.02f;
  beam.color = Vector(0.6f, 0.6f, 0.8f);
}

// A light that only flares, above the spheres and in view of the camera.
void AddFlareLight(Document* document) {
  SceneObject* light = bench::AppendObject(document, AllocObject(OBJECT_LIGHT));
  if (!light) return;
  light->SetPosition(-200.0f, 300.0f, 200.0f);
  auto* data = static_cast<LightData*>(light->GetData());
  data->nolight = 1;
  SetFlareLight(data);
}

// Arguments: lens effects (0 off, 1 on), workers (0 all). Time per frame.
void BM_LensEffectsFrame(benchmark::State& state) {
  const int32_t lens = int32_t(state.range(0));
  TimePictures(state, bench::SphereForm::kPerfect, PictureWorkerCount(state.range(1)), [lens](Document* d) {
    AddFlareLight(d);
    d->GetRenderSettings()->lensEffects = lens;
  });
  state.SetLabel(lens ? "with the lens pass" : "without the lens pass");
}
BENCHMARK(BM_LensEffectsFrame)
    ->ArgsProduct({{0, 1}, {1, 2, 4, 0}})
    ->ArgNames({"lens", "workers"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_FlarePreview256(benchmark::State& state) {
  LightData data;
  SetFlareLight(&data);
  Bitmap picture;
  if (picture.Init(256, 256, 24) != 1) {
    state.SkipWithError("no picture");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(RenderFlarePreview(nullptr, &picture, 0, &data));
}
BENCHMARK(BM_FlarePreview256)->Unit(benchmark::kMillisecond);

}  // namespace
