// The renderer beside POV-Ray 3.7 on the bench scene (render_scene.h; the same
// scene in POV's language is bench/povray/sphere_grid.pov): grids of 8 x 8,
// 32 x 32 and 100 x 100 spheres, perfect and as 32-segment meshes, with 1 and
// all workers. Each iteration renders the picture here and then has POV-Ray
// render it with as many work threads, in the same run. The time is the
// project's (context build, acceleration structure and tracing; scene
// conversion excluded); the counters give the medians of the iterations: the
// project's time, POV-Ray's trace time (its parse and bounding times
// excluded) and their ratio; the CPU seconds both spent (all threads) and
// their ratio; with all workers the project's speed-up over its one-worker
// figure of the same scene, and for the larger grids the growth of both
// programs' times over their 8 x 8 figures. What the user waits for is
// counted too: the render job's copy of the document, the conversion and the
// picture together (`job_s`) beside POV-Ray's parse, bounding and trace
// (`povray_job_s`), and the copy with its freeing over the picture (`copy_share`).
// The picture's own phases: the first context's build (`build_s`: preparation
// runs and node set), with several workers the calling thread's grids ahead
// (`ahead_s`: the root's first, beside the workers' wake-up; a lone worker
// builds its grids as its rays meet them) and the bands with the rest (`bands_s`).
// BM_GrowthBesidePovRay gives the growth from 8 x 8 to 100 x 100 from pairs of
// renders taken close together, which a changing load disturbs less;
// BM_BuildAfterEachKind the build with one and all workers in turn.
// POV-Ray's antialiasing closest to "1.5 Edge" at 3 x 3: +A0.3 +AM1 +R3.
// Without POV-Ray (scripts/install-deps bench installs it) the cases say so.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
  double job = -1.0;  // parse, bounding and trace
};

// The seconds in brackets of a line of POV-Ray's statistics.
double BracketSeconds(const std::string& text) {
  const size_t open = text.rfind('(');
  return open == std::string::npos ? 0.0 : std::atof(text.c_str() + open + 1);
}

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
  double before = 0.0;  // parse and bounding
  bool traced = false;
  char line[512];
  while (std::fgets(line, sizeof(line), pipe)) {
    const std::string text(line);
    const size_t open = text.rfind('(');
    const size_t with = text.find(" with ");
    if (text.find("Parse Time:") != std::string::npos || text.find("Bounding Time:") != std::string::npos) {
      before += BracketSeconds(text);
    } else if (text.find("Trace Time:") != std::string::npos && open != std::string::npos) {
      seconds.wall = std::atof(text.c_str() + open + 1);
      traced = true;
    } else if (traced && with != std::string::npos && text.find("CPU-seconds") != std::string::npos) {
      seconds.cpu = std::atof(text.c_str() + with + 6);
      traced = false;
    }
  }
  if (seconds.wall > 0.0) seconds.job = before + seconds.wall;
  return pclose(pipe) == 0 ? seconds : Seconds{};
}

bool HavePovRay() { return std::system("command -v povray > /dev/null 2>&1") == 0; }

// Median all-worker seconds of the 8 x 8 grids by sphere form, project and
// POV-Ray, for the growth of the larger grids.
std::map<int64_t, std::pair<double, double>>& SmallGridSeconds() {
  static std::map<int64_t, std::pair<double, double>> seconds;
  return seconds;
}

// One-worker times by scene, for the speed-up of the all-worker cases.
std::map<std::pair<int64_t, int64_t>, double>& SingleWorkerSeconds() {
  static std::map<std::pair<int64_t, int64_t>, double> seconds;
  return seconds;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t half = values.size() / 2;
  return values.size() % 2 ? values[half] : 0.5 * (values[half - 1] + values[half]);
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
  // Each iteration renders here and then has POV-Ray render, so that the two
  // of a pair share the machine's state; the counters take the medians.
  std::vector<double> project, povray, copy, convert, freeing, job, povrayJob, share, build, ahead, bands;
  double projectCpu = 0.0, povrayCpu = 0.0;
  for (auto _ : state) {
    double cpu = 0.0;
    bench::JobPhases phases;
    const double seconds = bench::RenderPictureOnce(&document, workers, &picture, &cpu, &phases);
    projectCpu += cpu;
    if (seconds < 0.0) {
      state.SkipWithError("the render failed");
      return;
    }
    state.SetIterationTime(seconds);
    project.push_back(seconds);
    copy.push_back(phases.copy);
    convert.push_back(phases.convert);
    freeing.push_back(phases.free);
    job.push_back(phases.copy + phases.convert + seconds);
    share.push_back((phases.copy + phases.free) / seconds);
    build.push_back(phases.build);
    ahead.push_back(phases.ahead);
    bands.push_back(phases.bands);
    if (peer) {
      const Seconds pov = PovRayTraceSeconds(side, mesh, workers);
      if (pov.wall > 0.0) povray.push_back(pov.wall);
      if (pov.job > 0.0) povrayJob.push_back(pov.job);
      povrayCpu += pov.cpu;
    }
  }
  const double n = double(state.iterations());
  const double ours = Median(project), theirs = Median(povray);
  state.counters["workers"] = workers;
  state.counters["project_s"] = ours;
  if (peer && theirs > 0.0) {
    state.counters["povray_s"] = theirs;
    state.counters["ratio"] = ours / theirs;
  }
  // CPU seconds of all threads: on a loaded machine the fairer comparison of
  // the work done.
  state.counters["cpu_s"] = projectCpu / n;
  state.counters["copy_s"] = Median(copy);
  state.counters["convert_s"] = Median(convert);
  state.counters["free_s"] = Median(freeing);
  state.counters["copy_share"] = Median(share);
  state.counters["job_s"] = Median(job);
  state.counters["build_s"] = Median(build);
  state.counters["ahead_s"] = Median(ahead);
  state.counters["bands_s"] = Median(bands);
  if (peer && !povrayJob.empty()) {
    state.counters["povray_job_s"] = Median(povrayJob);
    state.counters["job_ratio"] = Median(job) / Median(povrayJob);
  }
  if (peer && povrayCpu > 0.0) {
    state.counters["povray_cpu_s"] = povrayCpu / n;
    state.counters["cpu_ratio"] = projectCpu / povrayCpu;
  }
  auto& single = SingleWorkerSeconds();
  if (workers == 1) single[{side, state.range(1)}] = ours;
  const auto one = single.find({side, state.range(1)});
  if (workers > 1 && one != single.end()) state.counters["speedup"] = one->second / ours;
  // With all workers: how the time grows from the 8 x 8 grid, both programs.
  if (state.range(2) == 0) {
    auto& small = SmallGridSeconds();
    if (side == 8) small[state.range(1)] = {ours, theirs};
    const auto base = small.find(state.range(1));
    if (side > 8 && base != small.end() && base->second.first > 0.0) {
      state.counters["growth"] = ours / base->second.first;
      if (base->second.second > 0.0 && theirs > 0.0) state.counters["povray_growth"] = theirs / base->second.second;
    }
  }
  char hash[32];
  std::snprintf(hash, sizeof(hash), ", picture %08x", unsigned(bench::PictureHash(picture)));
  state.SetLabel(std::string(peer ? (mesh ? "mesh spheres" : "perfect spheres") : "povray not installed: scripts/install-deps bench") +
                 hash);
}
// The growth from the 8 x 8 to the 100 x 100 grid with all workers, measured
// in pairs: each iteration renders both grids here and has POV-Ray render
// both, one after the other, so that a load that changes during the run
// stretches both sizes alike. Argument: sphere form (0 perfect, 1 mesh).
// growth and povray_growth are the medians of the iterations' ratios,
// over_povray the median of their quotients; small_s and large_s (and
// POV-Ray's) the medians of each grid's time, which show the size that moved.
void BM_GrowthBesidePovRay(benchmark::State& state) {
  InitThreads();
  InstallIlluminationServices();
  const bool mesh = state.range(0) != 0;
  const bench::SphereForm form = mesh ? bench::SphereForm::kMesh : bench::SphereForm::kPerfect;
  const int32_t workers = GetProcessorCount();
  std::optional<Document> small, large;
  Bitmap picture;
  if (!bench::BuildRenderScene(&small.emplace(), form, 8) || !bench::BuildRenderScene(&large.emplace(), form, 100) ||
      picture.Init(bench::kSceneWidth, bench::kSceneHeight, 24) != 1) {
    state.SkipWithError("the scenes could not be made");
    return;
  }
  if (!HavePovRay()) {
    state.SkipWithError("povray not installed: scripts/install-deps bench");
    return;
  }
  std::vector<double> growth, povrayGrowth, quotient, small8, large100, povSmall, povLarge;
  for (auto _ : state) {
    const double ours8 = bench::RenderPictureOnce(&*small, workers, &picture);
    const Seconds pov8 = PovRayTraceSeconds(8, mesh, workers);
    const double ours100 = bench::RenderPictureOnce(&*large, workers, &picture);
    const Seconds pov100 = PovRayTraceSeconds(100, mesh, workers);
    if (ours8 <= 0.0 || ours100 <= 0.0 || pov8.wall <= 0.0 || pov100.wall <= 0.0) {
      state.SkipWithError("a render failed");
      return;
    }
    state.SetIterationTime(ours8 + ours100);
    growth.push_back(ours100 / ours8);
    small8.push_back(ours8);
    large100.push_back(ours100);
    povSmall.push_back(pov8.wall);
    povLarge.push_back(pov100.wall);
    povrayGrowth.push_back(pov100.wall / pov8.wall);
    quotient.push_back(growth.back() / povrayGrowth.back());
  }
  state.counters["workers"] = workers;
  state.counters["growth"] = Median(growth);
  state.counters["povray_growth"] = Median(povrayGrowth);
  state.counters["over_povray"] = Median(quotient);
  state.counters["small_s"] = Median(small8);
  state.counters["large_s"] = Median(large100);
  state.counters["povray_small_s"] = Median(povSmall);
  state.counters["povray_large_s"] = Median(povLarge);
  char hash[32];
  std::snprintf(hash, sizeof(hash), "picture %08x", unsigned(bench::PictureHash(picture)));
  state.SetLabel(std::string(mesh ? "mesh spheres, 100 x 100 " : "perfect spheres, 100 x 100 ") + hash);
}
// The first context's build with one worker and with all, each after a
// picture of each kind: 40 pictures of one grid in one process, in the order
// one, all, all, one, ..., so that each kind follows each kind equally often.
// Arguments: spheres per row, sphere form (0 perfect, 1 mesh). Counters, the
// medians in ms: one_after_one, one_after_all, all_after_one, all_after_all.
// What the all-worker build adds of its own is all_after_one against
// one_after_one; a build after an all-worker picture writes memory the
// workers' processors wrote last, which one_after_all shows. BM_PictureBesidePovRay
// compares one_after_one with all_after_all.
void BM_BuildAfterEachKind(benchmark::State& state) {
  InitThreads();
  InstallIlluminationServices();
  const bool mesh = state.range(1) != 0;
  std::optional<Document> holder;
  Bitmap picture;
  if (!bench::BuildRenderScene(&holder.emplace(), mesh ? bench::SphereForm::kMesh : bench::SphereForm::kPerfect,
                               int32_t(state.range(0))) ||
      picture.Init(bench::kSceneWidth, bench::kSceneHeight, 24) != 1) {
    state.SkipWithError("the scene could not be made");
    return;
  }
  constexpr int32_t kPictures = 40;
  const int32_t workers[2] = {1, GetProcessorCount()};
  std::vector<double> builds[2][2];  // by the previous picture's kind, then this one's
  for (auto _ : state) {
    double total = 0.0;
    int32_t previous = -1;
    for (int32_t k = 0; k < kPictures; ++k) {
      const int32_t kind = (k + 1) / 2 % 2;
      bench::JobPhases phases;
      const double seconds = bench::RenderPictureOnce(&*holder, workers[kind], &picture, nullptr, &phases);
      if (seconds < 0.0) {
        state.SkipWithError("the render failed");
        return;
      }
      total += seconds;
      if (previous >= 0) builds[previous][kind].push_back(phases.build);
      previous = kind;
    }
    state.SetIterationTime(total);
  }
  state.counters["one_after_one"] = 1e3 * Median(builds[0][0]);
  state.counters["one_after_all"] = 1e3 * Median(builds[1][0]);
  state.counters["all_after_one"] = 1e3 * Median(builds[0][1]);
  state.counters["all_after_all"] = 1e3 * Median(builds[1][1]);
  state.SetLabel(mesh ? "mesh spheres" : "perfect spheres");
}
BENCHMARK(BM_BuildAfterEachKind)
    ->ArgsProduct({{8, 32, 100}, {0, 1}})
    ->ArgNames({"side", "mesh"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_GrowthBesidePovRay)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("mesh")
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// One-worker pictures take seconds: three pairs each. The all-worker ones
// take a fraction of a second and vary by a fifth from run to run: five pairs.
BENCHMARK(BM_PictureBesidePovRay)
    ->ArgsProduct({{8, 32, 100}, {0, 1}, {1}})
    ->ArgNames({"side", "mesh", "workers"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureBesidePovRay)
    ->ArgsProduct({{8, 32, 100}, {0, 1}, {0}})
    ->ArgNames({"side", "mesh", "workers"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
