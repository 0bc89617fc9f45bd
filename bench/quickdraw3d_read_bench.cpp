// Loading generated QuickDraw 3D metafiles: a text mesh of about 20 MB, a
// binary file of 1,000,000 triangles in 50 colours, and a 15 x 15 patch
// sampled 15 times per control point. Reports MB/s, triangles per second and
// the patch time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "filters/quickdraw3d/quickdraw3d_reader.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"
#include "scene_load_support.h"

namespace {

using namespace vorlan;

// Generates three metafiles in memory, writes each to a temporary file and times loading it into a
// fresh document. File makes a file the first time its name is asked for, before the timed loop,
// and Load does the repeated work: read, then count the faces that arrived. The counters report
// those faces beside the rates, so a load that drops geometry shows in the output.
constexpr int32_t kGrid = 700;  // 490,000 points make about 20 MB of text
constexpr int32_t kTriangles = 1000000;
constexpr int32_t kColours = 50;
constexpr int32_t kPatchPoints = 15;

std::string TextMesh() {
  std::string out = "3DMetafile ( 1 6 Normal tableofcontents0> )\nMesh (\n";
  char line[96];
  out += std::to_string(kGrid * kGrid) + "\n";
  for (int32_t y = 0; y < kGrid; ++y) {
    for (int32_t x = 0; x < kGrid; ++x) {
      std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", x * 0.01, y * 0.01, std::sin(x * 0.1) * std::cos(y * 0.1));
      out += line;
    }
  }
  out += std::to_string((kGrid - 1) * (kGrid - 1)) + " 0\n";
  for (int32_t y = 0; y + 1 < kGrid; ++y) {
    for (int32_t x = 0; x + 1 < kGrid; ++x) {
      // The corners go round the cell, not row by row: the first face is 0, 1, 701, 700.
      const int32_t a = y * kGrid + x;
      std::snprintf(line, sizeof line, "4 %d %d %d %d\n", a, a + 1, a + kGrid + 1, a + kGrid);
      out += line;
    }
  }
  return out + ")\n";
}

// Appends the highest byte first whatever the machine's own order, so 16 becomes 00 00 00 10. The
// shifts work on the unsigned value, which keeps negative numbers well defined.
void PutLong(std::string* out, int32_t v) {
  const uint32_t u = uint32_t(v);
  out->push_back(char(u >> 24));
  out->push_back(char(u >> 16));
  out->push_back(char(u >> 8));
  out->push_back(char(u));
}
void PutReal(std::string* out, float f) {
  int32_t bits;
  std::memcpy(&bits, &f, 4);
  PutLong(out, bits);
}
// The size counts only the data after these 8 bytes of code and length; a container's size
// includes the headers of what it holds.
void PutHeader(std::string* out, const char* code, int32_t size) {
  out->append(code, 4);
  PutLong(out, size);
}

// Each triangle in a container with the attribute set of its colour.
std::string BinaryTriangles() {
  std::string out = "3DMF";
  PutLong(&out, 16);
  out.append(16, '\0');
  for (int32_t i = 0; i < kTriangles; ++i) {
    const int32_t colour = i % kColours;
    // The sizes must match what is written below: 8 + 36 for the triangle, 8 for the inner
    // container's header and 28 for its content make 80. With its own header a triangle takes 88
    // bytes, so changing a part means changing both container sums.
    PutHeader(&out, "cntr", 8 + 36 + 8 + 8 + 12 + 8);
    PutHeader(&out, "trng", 36);
    // Lays the triangles out in rows of 1000: number 2345 starts at (345, 2).
    const float x = float(i % 1000), y = float(i / 1000);
    for (float v : {x, y, 0.0f, x + 1, y, 0.0f, x, y + 1, 0.0f}) PutReal(&out, v);
    PutHeader(&out, "cntr", 8 + 8 + 12);
    PutHeader(&out, "attr", 0);
    PutHeader(&out, "kdif", 12);
    for (float v : {colour / float(kColours), 0.5f, 1.0f - colour / float(kColours)}) PutReal(&out, v);
  }
  return out;
}

std::string Patch() {
  std::string out = "3DMetafile ( )\nNURBPatch ( 4 4 15 15\n";
  char line[96];
  for (int32_t r = 0; r < kPatchPoints; ++r) {
    for (int32_t c = 0; c < kPatchPoints; ++c) {
      std::snprintf(line, sizeof line, "%d %d %.4f 1\n", c, r, std::sin(r * 0.7) * std::cos(c * 0.5));
      out += line;
    }
  }
  // Each direction needs points plus order knots, 15 + 4 = 19, hence 38 values for the two.
  for (int32_t i = 0; i < 2 * (kPatchPoints + 4); ++i) out += "0 ";
  return out + "\n)\n";
}

// Slots fill from the front, so the first empty one proves the name is new. The name's pointer is
// kept, not its text, so callers pass literals; a fourth name would find no slot and abort.
const std::string& File(const char* name, std::string (*make)()) {
  static std::string paths[3];
  static const char* names[3] = {};
  for (int32_t i = 0; i < 3; ++i) {
    if (names[i] && std::strcmp(names[i], name) == 0) return paths[i];
    if (!names[i]) {
      char pattern[] = "/tmp/vorlan-qd3d-bench-XXXXXX";
      if (!mkdtemp(pattern)) std::abort();
      paths[i] = std::string(pattern) + "/" + name;
      std::ofstream(paths[i], std::ios::binary) << make();
      names[i] = name;
      return paths[i];
    }
  }
  std::abort();
}

int64_t Load(const std::string& path, benchmark::State& state) {
  RegisterSceneLoading();
  FilterSettings settings;
  settings.quickDraw3D.nurbs = kPatchPoints;
  Document document;
  if (LoadScene(path.c_str(), &LoadQuickDraw3D, &settings, &document) != FILE_RESULT_OK)
    state.SkipWithError("load failed");
  int64_t elements = 0;
  // Counts top-level objects and their direct children; anything nested deeper is left out of the
  // sum.
  for (SceneObject* o = document.GetFirstObject(); o; o = o->GetNext()) {
    elements += o->GetTriangleCount() + o->GetQuadrangleCount();
    for (SceneObject* c = o->GetDown(); c; c = c->GetNext()) elements += c->GetTriangleCount() + c->GetQuadrangleCount();
  }
  return elements;
}

// Opening at the end makes the read position the file's size.
int64_t FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return int64_t(in.tellg());
}

void BM_TextMesh(benchmark::State& state) {
  const std::string& path = File("mesh.3dm", &TextMesh);
  int64_t faces = 0;
  for (auto _ : state) faces = Load(path, state);
  state.counters["MB/s"] = benchmark::Counter(double(FileBytes(path)) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["quadrangles"] = double(faces);
}

void BM_BinaryTriangles(benchmark::State& state) {
  const std::string& path = File("triangles.3dm", &BinaryTriangles);
  int64_t triangles = 0;
  for (auto _ : state) triangles = Load(path, state);
  // The rate rests on the number of triangles written to the file, while the next counter gives
  // the number the last load produced.
  state.counters["triangles/s"] = benchmark::Counter(double(kTriangles), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["triangles"] = double(triangles);
}

void BM_Patch(benchmark::State& state) {
  const std::string& path = File("patch.3dm", &Patch);
  int64_t quadrangles = 0;
  for (auto _ : state) quadrangles = Load(path, state);
  state.counters["quadrangles"] = double(quadrangles);
}

BENCHMARK(BM_TextMesh)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BinaryTriangles)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Patch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
