// The renderer beside POV-Ray 3.7 on the bench scene (render_scene.h; the same
// scene in POV's language is bench/povray/sphere_grid.pov): grids of 8 x 8,
// 32 x 32 and 100 x 100 spheres, perfect and as 32-segment meshes, with 1 and
// all workers. Each case renders the picture here and then has POV-Ray render
// it with as many work threads, in the same run. The time is the project's
// (context build, acceleration structure and tracing; scene conversion
// excluded); the counters give POV-Ray's trace time (its parse and bounding
// times excluded), the ratio project / POV-Ray, the CPU seconds both spent
// (all threads) and their ratio, and with all workers the project's speed-up
// over its one-worker figure of the same scene.
// POV-Ray's antialiasing closest to "1.5 Edge" at 3 x 3: +A0.3 +AM1 +R3.
// Without POV-Ray (scripts/install-deps bench installs it) the cases say so.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/thread.h"
#include "render/shade/illumination.h"
#include "render_picture_timing.h"
#include "render_scene.h"

namespace {

using namespace vorlan;

#ifndef VORLAN_BENCH_DIR
#define VORLAN_BENCH_DIR "bench"
#endif

struct Seconds {
  double wall = -1.0;
  double cpu = -1.0;  // all threads together
};

// POV-Ray's trace time from its statistics; -1 when it failed.
Seconds PovRayTraceSeconds(int32_t side, bool mesh, int32_t threads) {
  const std::string command = std::string("povray +I") + VORLAN_BENCH_DIR + "/povray/sphere_grid.pov +W" +
                              std::to_string(bench::kSceneWidth) + " +H" + std::to_string(bench::kSceneHeight) +
                              " -D -F -V +A0.3 +AM1 +R3 +WT" + std::to_string(threads) +
                              " Declare=Side=" + std::to_string(side) + " Declare=Mesh=" + (mesh ? "1" : "0") +
                              " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  Seconds seconds;
  bool traced = false;
  char line[512];
  while (std::fgets(line, sizeof(line), pipe)) {
    const std::string text(line);
    const size_t open = text.rfind('(');
    const size_t with = text.find(" with ");
    if (text.find("Trace Time:") != std::string::npos && open != std::string::npos) {
      seconds.wall = std::atof(text.c_str() + open + 1);
      traced = true;
    } else if (traced && with != std::string::npos && text.find("CPU-seconds") != std::string::npos) {
      seconds.cpu = std::atof(text.c_str() + with + 6);
      traced = false;
    }
  }
  return pclose(pipe) == 0 ? seconds : Seconds{};
}

bool HavePovRay() { return std::system("command -v povray > /dev/null 2>&1") == 0; }

// One-worker times by scene, for the speed-up of the all-worker cases.
std::map<std::pair<int64_t, int64_t>, double>& SingleWorkerSeconds() {
  static std::map<std::pair<int64_t, int64_t>, double> seconds;
  return seconds;
}

// Arguments: spheres per row, sphere form (0 perfect, 1 mesh), workers (0 all).
void BM_PictureBesidePovRay(benchmark::State& state) {
  InitThreads();
  InstallIlluminationServices();
  const int32_t side = int32_t(state.range(0));
  const bool mesh = state.range(1) != 0;
  const int32_t workers = state.range(2) > 0 ? int32_t(state.range(2)) : GetProcessorCount();
  std::optional<Document> holder;
  Document& document = holder.emplace();
  Bitmap picture;
  if (!bench::BuildRenderScene(&document, mesh ? bench::SphereForm::kMesh : bench::SphereForm::kPerfect, side) ||
      picture.Init(bench::kSceneWidth, bench::kSceneHeight, 24) != 1) {
    state.SkipWithError("the scene could not be made");
    return;
  }
  const bool peer = HavePovRay();
  double project = 0.0, projectCpu = 0.0, povray = 0.0, povrayCpu = 0.0;
  for (auto _ : state) {
    const double cpu = bench::ProcessCpuSeconds();
    const double seconds = bench::RenderPictureOnce(&document, workers, &picture);
    projectCpu += bench::ProcessCpuSeconds() - cpu;
    if (seconds < 0.0) {
      state.SkipWithError("the render failed");
      return;
    }
    state.SetIterationTime(seconds);
    project += seconds;
    if (peer) {
      const Seconds pov = PovRayTraceSeconds(side, mesh, workers);
      povray += pov.wall;
      povrayCpu += pov.cpu;
    }
  }
  const double n = double(state.iterations());
  project /= n;
  state.counters["workers"] = workers;
  if (peer && povray > 0.0) {
    state.counters["povray_s"] = povray / n;
    state.counters["ratio"] = project / (povray / n);
  }
  // CPU seconds of all threads: on a loaded machine the fairer comparison of
  // the work done.
  state.counters["cpu_s"] = projectCpu / n;
  if (peer && povrayCpu > 0.0) {
    state.counters["povray_cpu_s"] = povrayCpu / n;
    state.counters["cpu_ratio"] = projectCpu / povrayCpu;
  }
  auto& single = SingleWorkerSeconds();
  if (workers == 1) single[{side, state.range(1)}] = project;
  const auto one = single.find({side, state.range(1)});
  if (workers > 1 && one != single.end()) state.counters["speedup"] = one->second / project;
  state.SetLabel(peer ? (mesh ? "mesh spheres" : "perfect spheres") : "povray not installed: scripts/install-deps bench");
}
BENCHMARK(BM_PictureBesidePovRay)
    ->ArgsProduct({{8, 32, 100}, {0, 1}, {1, 0}})
    ->ArgNames({"side", "mesh", "workers"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
