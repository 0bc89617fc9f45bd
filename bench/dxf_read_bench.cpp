// Reading DXF drawings: a file of 3DFACE entities on ten layers, one of small
// polylines merged by layer, a polyface mesh of a million faces and bulged,
// wide polylines. Reports bytes per second of the whole load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "filters/dxf/dxf_reader.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"

namespace {

using namespace vorlan;

// Large ASCII DXF drawings are generated in the temporary directory and read back with LoadDxf.
// The writers put out pairs of lines, a group code and then its value, so a missing or extra line
// would shift every pair after it. Each benchmark keeps its path in a static, which writes the
// file once, and hands it to LoadDrawing, where each iteration loads into a new Document and the
// file size gives the byte rate.
std::string WriteDrawing(const char* name, int32_t entities, bool polylines) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream out(path);
  out << "0\nSECTION\n2\nENTITIES\n";
  for (int32_t i = 0; i < entities; ++i) {
    // Entities fill rows of 1000: number 12345 starts at (345, 12) and goes on layer L5.
    const float x = float(i % 1000), y = float(i / 1000);
    if (polylines) {
      out << "0\nPOLYLINE\n8\nL" << i % 10 << "\n66\n1\n70\n8\n";
      for (int32_t k = 0; k < 3; ++k) out << "0\nVERTEX\n10\n" << x + k << "\n20\n" << y << "\n30\n0\n";
      out << "0\nSEQEND\n";
    } else {
      // Only three corners are written, so each face is a triangle.
      out << "0\n3DFACE\n8\nL" << i % 10 << "\n10\n" << x << "\n20\n" << y << "\n30\n0\n11\n" << x + 1
          << "\n21\n" << y << "\n31\n0\n12\n" << x << "\n22\n" << y + 1 << "\n32\n0\n";
    }
  }
  out << "0\nENDSEC\n0\nEOF\n";
  return path;
}

// One polyface of a 1001 x 1001 point grid and a million quadrangles.
std::string WritePolyface(const char* name) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream out(path);
  // Value 64 in group 70 marks the polyline as a polyface mesh. Its vertex records come in two
  // kinds: 192 for a point, 128 alone for a face.
  out << "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\nMESH\n66\n1\n70\n64\n";
  constexpr int32_t kSide = 1001;
  for (int32_t i = 0; i < kSide * kSide; ++i)
    out << "0\nVERTEX\n10\n" << i % kSide << "\n20\n" << i / kSide << "\n30\n0\n70\n192\n";
  for (int32_t y = 0; y + 1 < kSide; ++y) {
    for (int32_t x = 0; x + 1 < kSide; ++x) {
      // Face records count points from 1, hence the added 1. The first face is 1, 2, 1003, 1002,
      // which runs around the quadrangle; swapping the last two would make it cross itself.
      const int32_t a = y * kSide + x + 1;
      out << "0\nVERTEX\n10\n0\n20\n0\n30\n0\n70\n128\n71\n" << a << "\n72\n" << a + 1 << "\n73\n"
          << a + 1 + kSide << "\n74\n" << a + kSide << "\n";
    }
  }
  out << "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
  return path;
}

// Closed polylines of four vertices, each with a bulge and a width.
std::string WriteWidePolylines(const char* name, int32_t count) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream out(path);
  out << "0\nSECTION\n2\nENTITIES\n";
  for (int32_t i = 0; i < count; ++i) {
    const float x = float(i % 1000) * 20, y = float(i / 1000) * 20;
    // Group 70 value 1 closes the outline, and groups 40 and 41 set the default start and end
    // width.
    out << "0\nPOLYLINE\n8\nW" << i % 10 << "\n66\n1\n70\n1\n40\n1\n41\n1\n";
    // Squares of side 10 at a spacing of 20. A bulge of 0.3 turns each side into an arc 5 * 0.3 =
    // 1.5 high, so neighbours stay apart.
    const float corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const auto& c : corners)
      out << "0\nVERTEX\n10\n" << x + c[0] << "\n20\n" << y + c[1] << "\n30\n0\n42\n0.3\n";
    out << "0\nSEQEND\n";
  }
  out << "0\nENDSEC\n0\nEOF\n";
  return path;
}

void LoadDrawing(benchmark::State& state, const std::string& path) {
  // The static runs the registrations once for all the drawing benchmarks, which share this
  // function.
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    RegisterSplineTypes();
    return RegisterStandardMaterialType() == 1;
  }();
  if (!registered) {
    state.SkipWithError("types not registered");
    return;
  }
  FilterSettings settings;
  settings.dxf.connectMode = 1;
  for (auto _ : state) {
    // The document is created and destroyed inside the loop, so both count in the time.
    Document document;
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    context.settings = &settings;
    context.document = &document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    benchmark::DoNotOptimize(LoadDxf(&context));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}

void BM_DxfFaces(benchmark::State& state) {
  static const std::string path = WriteDrawing("vorlan_bench_faces.dxf", 1000000, false);
  LoadDrawing(state, path);
}
BENCHMARK(BM_DxfFaces)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DxfPolylines(benchmark::State& state) {
  static const std::string path = WriteDrawing("vorlan_bench_polylines.dxf", 100000, true);
  LoadDrawing(state, path);
}
BENCHMARK(BM_DxfPolylines)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DxfPolyface(benchmark::State& state) {
  static const std::string path = WritePolyface("vorlan_bench_polyface.dxf");
  LoadDrawing(state, path);
}
BENCHMARK(BM_DxfPolyface)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DxfWidePolylines(benchmark::State& state) {
  static const std::string path = WriteWidePolylines("vorlan_bench_wide.dxf", 100000);
  LoadDrawing(state, path);
}
BENCHMARK(BM_DxfWidePolylines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
