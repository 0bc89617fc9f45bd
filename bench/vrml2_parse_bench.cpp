// Parsing generated VRML 2 files: one IndexedFaceSet of about 20 MB, and
// 100,000 DEF/USE pairs. Reports MB/s and DEF lookups per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "vrml/vrml2/vrml2_parser.h"

namespace {

using namespace vorlan;

// Builds VRML text in memory, writes it to a file named after the process, and times reading it
// back. Each benchmark passes Parse the path and the number of DEF lookups in one pass. Parse
// makes a new parser for each iteration, checks that it stopped at the end of the input, and
// removes the file after the loop.
constexpr int32_t kGrid = 600;
constexpr int32_t kPairs = 100000;

std::string WriteFile(const char* name, const std::string& text) {
  const std::string path = "/tmp/vorlan-bench-" + std::to_string(getpid()) + "-" + name;
  // The unnamed stream is destroyed at the semicolon, which flushes and closes the file before a
  // parser opens it.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string FaceSet() {
  std::string text = "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n coord Coordinate { point [\n";
  for (int32_t y = 0; y < kGrid; ++y) {
    for (int32_t x = 0; x < kGrid; ++x) {
      text += std::to_string(x * 0.125) + " " + std::to_string(y * 0.125) + " " +
              std::to_string((x * y % 97) * 0.01) + ",\n";
    }
  }
  text += "] }\n coordIndex [\n";
  for (int32_t y = 0; y + 1 < kGrid; ++y) {
    for (int32_t x = 0; x + 1 < kGrid; ++x) {
      // At x = 0, y = 1 this is 600, giving the face 600 601 1201 1200 -1.
      const int32_t p = y * kGrid + x;
      text += std::to_string(p) + " " + std::to_string(p + 1) + " " + std::to_string(p + kGrid + 1) + " " +
              std::to_string(p + kGrid) + " -1\n";
    }
  }
  return text + "] } }\n";
}

std::string DefUsePairs() {
  std::string text = "#VRML V2.0 utf8\n";
  for (int32_t i = 0; i < kPairs; ++i) {
    // Since i / 2 is never above i, each USE names a group already defined: i = 5 writes DEF N5,
    // then USE N2.
    text += "DEF N" + std::to_string(i) + " Group { }\nUSE N" + std::to_string(i / 2) + "\n";
  }
  return text;
}

void Parse(benchmark::State& state, const std::string& path, int64_t lookups) {
  int64_t bytes = 0;
  for (auto _ : state) {
    Vrml2Parser parser;
    if (parser.Open(path.c_str(), nullptr, nullptr, nullptr, 1) != 0) state.SkipWithError("cannot open");
    parser.ParseTopLevel();
    if (parser.Status() != VRML2_STATUS_END) state.SkipWithError("the parse failed");
    // Opened at its end, the file gives its length through tellg; SetBytesProcessed expects the
    // sum over the iterations.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    bytes += int64_t(in.tellg());
  }
  state.SetBytesProcessed(bytes);
  // lookups counts one iteration; the flag multiplies it by the iterations before dividing by
  // time. Zero leaves the counter out.
  if (lookups) state.counters["DEF lookups/s"] = benchmark::Counter(double(lookups), benchmark::Counter::kIsIterationInvariantRate);
  std::remove(path.c_str());
}

void BM_Vrml2IndexedFaceSet20MB(benchmark::State& state) {
  Parse(state, WriteFile("faces.wrl", FaceSet()), 0);
}
BENCHMARK(BM_Vrml2IndexedFaceSet20MB)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Vrml2DefUsePairs(benchmark::State& state) {
  // Each DEF looks its name up once, and so does each USE.
  Parse(state, WriteFile("defuse.wrl", DefUsePairs()), 2 * kPairs);
}
BENCHMARK(BM_Vrml2DefUsePairs)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
