// Whole pictures of the sphere-grid scene (perfect spheres and 32-segment
// meshes) through RenderPicture, antialiasing None and "1.5 Edge", with 1, 2, 4
// and all workers: seconds per frame, scene conversion excluded.
// bench/povray/compare.sh runs POV-Ray on the same scene beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/convert/scene_preparation.h"
#include "render/render_frame.h"
#include "render/trace/render_picture.h"
#include "render_scene.h"

namespace {

using namespace vorlan;

// The render job's thread as the workers see it: never asked to stop.
class Unstopped : public Thread {
 public:
  int32_t TestBreak() override { return 0; }
};

// Seconds of one picture, or -1 when the render fails.
double RenderOnce(Document* document, int32_t processors, Bitmap* picture) {
  RenderFrame frame;
  frame.pool = PoolCreate();
  frame.document = document;
  RenderSettings* settings = document->GetRenderSettings();
  FillRenderParams(&frame.params, *settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
  frame.firstMaterial = document->GetFirstMaterial();
  double seconds = -1.0;
  if (PrepareSceneForFrame(document, document->GetFirstObject(), 1.0f) && frame.ConvertLights() &&
      frame.ConvertScene(settings, nullptr, 1)) {
    frame.firstMaterial = document->GetFirstMaterial();
    PictureWorkers workers;
    workers.processors = processors;
    Unstopped job;
    RenderParams params = frame.params;
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = RenderPictureOn(workers, "", &params, nullptr, picture, nullptr, &frame, &job);
    if (result == 0) seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  PoolDestroy(&frame.pool);
  return seconds;
}

// Arguments: sphere form (0 perfect, 1 mesh), antialiasing setting (0 None,
// 1 "1.5 Edge"), workers (0 all).
void BM_RenderPicture(benchmark::State& state) {
  static const bool threads = (InitThreads(), true);
  (void)threads;
  const auto form = state.range(0) == 0 ? bench::SphereForm::kPerfect : bench::SphereForm::kMesh;
  const int32_t workers = state.range(2) > 0 ? int32_t(state.range(2)) : GetProcessorCount();
  std::optional<Document> holder;
  Document& document = holder.emplace();
  if (!bench::BuildRenderScene(&document, form)) {
    state.SkipWithError("scene");
    return;
  }
  document.GetRenderSettings()->antialiasing = int32_t(state.range(1));
  Bitmap picture;
  if (picture.Init(bench::kSceneWidth, bench::kSceneHeight, 24) != 1) {
    state.SkipWithError("picture");
    return;
  }
  for (auto _ : state) {
    const double seconds = RenderOnce(&document, workers, &picture);
    if (seconds < 0.0) {
      state.SkipWithError("render failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["workers"] = workers;
}
BENCHMARK(BM_RenderPicture)
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 2, 4, 0}})
    ->ArgNames({"mesh", "aa", "workers"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
