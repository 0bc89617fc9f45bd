// Reading DXF drawings: a file of 3DFACE entities on ten layers, and one of
// small polylines merged by layer. Reports bytes per second of the whole load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "filters/dxf/dxf_reader.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "platform/os/text.h"
#include "scene/data_tag_types.h"
#include "scene/document.h"
#include "scene/document_tag_types.h"
#include "scene/file_context.h"
#include "scene/preferences_record.h"

namespace {

using namespace vorlan;

std::string WriteDrawing(const char* name, int32_t entities, bool polylines) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream out(path);
  out << "0\nSECTION\n2\nENTITIES\n";
  for (int32_t i = 0; i < entities; ++i) {
    const float x = float(i % 1000), y = float(i / 1000);
    if (polylines) {
      out << "0\nPOLYLINE\n8\nL" << i % 10 << "\n66\n1\n70\n8\n";
      for (int32_t k = 0; k < 3; ++k) out << "0\nVERTEX\n10\n" << x + k << "\n20\n" << y << "\n30\n0\n";
      out << "0\nSEQEND\n";
    } else {
      out << "0\n3DFACE\n8\nL" << i % 10 << "\n10\n" << x << "\n20\n" << y << "\n30\n0\n11\n" << x + 1
          << "\n21\n" << y << "\n31\n0\n12\n" << x << "\n22\n" << y + 1 << "\n32\n0\n";
    }
  }
  out << "0\nENDSEC\n0\nEOF\n";
  return path;
}

void LoadDrawing(benchmark::State& state, const std::string& path) {
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    return RegisterStandardMaterialType() == 1;
  }();
  if (!registered) {
    state.SkipWithError("types not registered");
    return;
  }
  FilterSettings settings;
  settings.dxf.connectMode = 1;
  for (auto _ : state) {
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

}  // namespace
