// Saving 3D Studio files: one mesh of 1,000,000 triangles (48 pieces of 21,000
// faces) and 10,000 small meshes. Reports the time of the whole save and the
// bytes written per second.
//
// Then the save against one writing and against our DirectX writer. The save
// (SaveStudio3ds) of 1,000,000 triangles beside one run of the writer
// (Studio3dsWriter::Write into the file): CPU seconds and the growth of the
// resident memory at its peak, each in a child process started from the same
// state. N turned boxes under 100 cameras and lights (N = 1,000 to 4,000),
// and N cameras with N spot lights each aimed at its target object (N = 1,000
// to 4,000; 8,000 with VORLAN_BENCH_LARGE=1 in the environment): CPU seconds
// of the save and of SaveDirectX on the same scene, their ratio and each
// one's growth against the case of half the size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "filters/scene_formats.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "filters/directx/directx_writer.h"
#include "growth_bench_support.h"
#include "platform/os/file_table.h"
#include "studio3ds_bench_scenes.h"

namespace {

using namespace vorlan;

constexpr int32_t kBigTriangles = 1000000;
constexpr int32_t kSmallMeshes = 10000;

using namespace vorlan::studio3ds_bench;

// The types of every case once: cameras and lights and their tracks too.
void Register() { growth_bench::Register(); }

void Save(benchmark::State& state, Document* document) {
  FilterSettings settings;
  const std::string path = std::string("/tmp/vorlan-3ds-write-bench-") + std::to_string(getpid()) + ".3ds";
  int64_t bytes = 0;
  for (auto _ : state) {
    FileContext context;
    context.settings = &settings;
    context.document = document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    if (SaveStudio3ds(&context) != 0) state.SkipWithError("the save failed");
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    bytes += int64_t(in.tellg());
  }
  state.SetBytesProcessed(bytes);
  std::remove(path.c_str());
}

void BM_Studio3dsWriteMillionTriangleMesh(benchmark::State& state) {
  Register();
  Document document;
  document.InsertObject(Strip("Big", kBigTriangles, 0.0f), nullptr, nullptr, 0);
  Save(state, &document);
}
BENCHMARK(BM_Studio3dsWriteMillionTriangleMesh)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Studio3dsWriteTenThousandMeshes(benchmark::State& state) {
  Register();
  Document document;
  for (int32_t i = 0; i < kSmallMeshes; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "M%05d", int(i));
    document.InsertObject(Strip(name, 4, float(i)), nullptr, nullptr, 0);
  }
  Save(state, &document);
}
BENCHMARK(BM_Studio3dsWriteTenThousandMeshes)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---------------------------------------------------------------- against one writing and DirectX

// One run of the writer into the file, as the save's first writing makes it.
FileResult WriteOnce(Document* document, const std::string& path) {
  const FileHandle file = FileOpen(path.c_str(), FILE_WRITE, 1);
  if (!file) return FILE_RESULT_OPEN;
  FileResult result;
  {
    Studio3dsWriter writer(file, document, nullptr, &growth_bench::Settings());
    result = writer.Write();
  }
  if (result != FILE_RESULT_OK) {
    FileDiscard(file);
    return result;
  }
  return FileClose(file) ? FILE_RESULT_OK : FILE_RESULT_WRITE;
}

void BM_Studio3dsSaveMillionTrianglesAgainstOneWriting(benchmark::State& state) {
  Register();
  Document document;
  document.InsertObject(Strip("Big", kBigTriangles, 0.0f), nullptr, nullptr, 0);
  const std::string saved = BenchFolder() + "/big-saved.3ds";
  const std::string written = BenchFolder() + "/big-written.3ds";
  for (auto _ : state) {
    const ChildFigures save = InChild([&] { return growth_bench::Save(SaveStudio3ds, &document, saved); });
    const ChildFigures once = InChild([&] { return WriteOnce(&document, written); });
    if (save.result != 0 || once.result != 0) {
      state.SkipWithError("the save or the writing failed");
      break;
    }
    state.counters["save_s"] = save.seconds;
    state.counters["writing_s"] = once.seconds;
    state.counters["time_ratio"] = once.seconds > 0 ? save.seconds / once.seconds : 0;
    state.counters["save_peak_MB"] = save.peakMb;
    state.counters["writing_peak_MB"] = once.peakMb;
    state.counters["memory_ratio"] = once.peakMb > 0 ? save.peakMb / once.peakMb : 0;
  }
  state.counters["file_MB"] = double(ReadWhole(saved).size()) / (1 << 20);
  std::remove(saved.c_str());
  std::remove(written.c_str());
}
BENCHMARK(BM_Studio3dsSaveMillionTrianglesAgainstOneWriting)->Unit(benchmark::kMillisecond)->Iterations(1);

void SaveBesideDirectX(benchmark::State& state, const char* series, Document* document) {
  const std::string path = BenchFolder() + "/" + series + "-" + std::to_string(state.range(0));
  for (auto _ : state) {
    FileResult results[2];
    double start = bench::CpuSeconds();
    results[0] = growth_bench::Save(SaveStudio3ds, document, path + ".3ds");
    const double studio = bench::CpuSeconds() - start;
    start = bench::CpuSeconds();
    results[1] = growth_bench::Save(SaveDirectX, document, path + ".x");
    const double directX = bench::CpuSeconds() - start;
    state.counters["save_s"] = studio;
    state.counters["directx_s"] = directX;
    if (results[0] != 0 || results[1] != 0) {
      state.SkipWithError("a save failed");
      break;
    }
    state.counters["ratio"] = directX > 0 ? studio / directX : 0;
    if (const double growth = PerDoubling(std::string(series) + "-3ds", state.range(0), studio))
      state.counters["save_x2"] = growth;
    if (const double growth = PerDoubling(std::string(series) + "-x", state.range(0), directX))
      state.counters["directx_x2"] = growth;
  }
  std::remove((path + ".3ds").c_str());
  std::remove((path + ".x").c_str());
}

void BM_Studio3dsSaveBoxesUnderCamerasAndLights(benchmark::State& state) {
  Register();
  Document document;
  MeshesUnderHolders(&document, state.range(0), 50, 50);
  SaveBesideDirectX(state, "under-holders", &document);
}
BENCHMARK(BM_Studio3dsSaveBoxesUnderCamerasAndLights)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_Studio3dsSaveCamerasAndSpotsWithTargets(benchmark::State& state) {
  Register();
  Document document;
  CamerasAndSpots(&document, state.range(0));
  SaveBesideDirectX(state, "aimed", &document);
}

// 8,000 only on request: over a minute on the code that aims by name lookups.
void AimedSizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : {1000, 2000, 4000}) b->Arg(n);
  const char* large = std::getenv("VORLAN_BENCH_LARGE");
  if (large && std::strcmp(large, "1") == 0) b->Arg(8000);
  b->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK(BM_Studio3dsSaveCamerasAndSpotsWithTargets)->Apply(AimedSizes);

}  // namespace
