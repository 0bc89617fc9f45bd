// Reading generated VRML 1 files into a document: one IndexedFaceSet of about
// 20 MB, and 50,000 DEF/USE pairs of transformations. Reports MB/s and DEF
// lookups per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "filters/scene_formats.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"
#include "vrml/vrml1/vrml1_reader.h"

namespace {

using namespace vorlan;

// Times LoadVrml1 on text files that the benchmark generates itself. A generator builds the text
// in memory, WriteFile puts it on disk, and Read loads it into a new document in each pass, then
// removes it. Generating and writing are over before the timed loop starts.
constexpr int32_t kGrid = 600;
constexpr int32_t kPairs = 50000;

void Register() {
  RegisterDataTagTypes();
  RegisterDocumentTagTypes();
  RegisterPolygonTypes();
  RegisterStandardMaterialType();
  RegisterObjectTypes();
  RegisterFilterFileTypes();
  RegisterSceneFormats();
}

std::string WriteFile(const char* name, const std::string& text) {
  const std::string path = "/tmp/vorlan-bench-" + std::to_string(getpid()) + "-" + name;
  // The temporary stream closes at the end of this statement, so the text is fully written before
  // the path is handed out. The process id in the path keeps simultaneous runs apart.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string FaceSet() {
  std::string text = "#VRML V1.0 ascii\nSeparator {\n Coordinate3 { point [\n";
  for (int32_t y = 0; y < kGrid; ++y) {
    for (int32_t x = 0; x < kGrid; ++x) {
      text += std::to_string(x * 0.125) + " " + std::to_string(y * 0.125) + " " +
              std::to_string((x * y % 97) * 0.01) + ",\n";
    }
  }
  text += "] }\n IndexedFaceSet { coordIndex [\n";
  for (int32_t y = 0; y + 1 < kGrid; ++y) {
    for (int32_t x = 0; x + 1 < kGrid; ++x) {
      // The last row and column start no face, which leaves 599 * 599 faces. For x = 2 and y = 1,
      // p is 602 and the line reads 602, 603, 1203, 1202, with -1 ending the face.
      const int32_t p = y * kGrid + x;
      text += std::to_string(p) + ", " + std::to_string(p + 1) + ", " +
              std::to_string(p + kGrid + 1) + ", " + std::to_string(p + kGrid) + ", -1,\n";
    }
  }
  return text + "] } }\n";
}

std::string DefUsePairs() {
  std::string text = "#VRML V1.0 ascii\n";
  for (int32_t i = 0; i < kPairs; ++i) {
    // Halving i makes each USE name a node that is already defined: i = 5 writes DEF T5 and then
    // USE T2. The distance back to the definition grows with i.
    text += "DEF T" + std::to_string(i) + " Translation { translation 0.001 0 0 }\nUSE T" +
            std::to_string(i / 2) + "\n";
  }
  return text;
}

void Read(benchmark::State& state, const std::string& path, int64_t lookups) {
  Register();
  int64_t bytes = 0;
  FilterSettings settings;
  for (auto _ : state) {
    Document document;
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    context.document = &document;
    context.settings = &settings;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    if (LoadVrml1(&context) != FILE_RESULT_OK) state.SkipWithError("the load failed");
    // Opened at its end, the file gives its size as the read position, which is added once per
    // load for the MB/s.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    bytes += int64_t(in.tellg());
  }
  state.SetBytesProcessed(bytes);
  if (lookups) {
    // The count is that of a single load; the flag multiplies it by the iterations before dividing
    // by the time. Zero lookups leave the counter out.
    state.counters["DEF lookups/s"] =
        benchmark::Counter(double(lookups), benchmark::Counter::kIsIterationInvariantRate);
  }
  std::remove(path.c_str());
}

void BM_Vrml1IndexedFaceSet20MB(benchmark::State& state) {
  Read(state, WriteFile("faces1.wrl", FaceSet()), 0);
}
BENCHMARK(BM_Vrml1IndexedFaceSet20MB)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Vrml1DefUsePairs(benchmark::State& state) {
  // Each DEF looks its name up once, and so does each USE.
  Read(state, WriteFile("defuse1.wrl", DefUsePairs()), 2 * kPairs);
}
BENCHMARK(BM_Vrml1DefUsePairs)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
