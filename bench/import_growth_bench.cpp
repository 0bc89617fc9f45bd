// Imports whose work could grow faster than their input, each at N, 2N and 4N so
// that the growth per doubling shows: a DXF drawing with one face per layer (as
// our writer makes them), VRML 2 files of N distinct diffuse colours and of N
// Inlines of one file, and a Wavefront file of N materials. assimp reads the
// same DXF and Wavefront files beside ours ("assimp_s", its whole process).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "filters/dxf/dxf_reader.h"
#include "filters/wavefront/wavefront_reader.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"
#include "scene_load_support.h"
#include "vrml/vrml2/vrml2_load.h"

namespace {

using namespace vorlan;

std::string Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/vorlan-growth-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    return std::string(pattern);
  }();
  return folder;
}

std::string Write(const std::string& name, const std::string& text) {
  const std::string path = Folder() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string LayerFaces(int64_t count) {
  std::string out = "0\nSECTION\n2\nENTITIES\n";
  for (int64_t i = 0; i < count; ++i) {
    const std::string x = std::to_string(i % 128), y = std::to_string(i / 128);
    out += "0\n3DFACE\n8\nBOX_" + std::to_string(i) + "\n10\n" + x + "\n20\n" + y + "\n30\n0\n11\n" + x +
           ".5\n21\n" + y + "\n31\n0\n12\n" + x + "\n22\n" + y + ".5\n32\n0\n";
  }
  return out + "0\nENDSEC\n0\nEOF\n";
}

std::string Colours(int64_t count) {
  std::string out = "#VRML V2.0 utf8\n";
  for (int64_t i = 0; i < count; ++i) {
    char colour[96];
    std::snprintf(colour, sizeof colour, "%.4f %.4f %.4f", double(i % 32) / 32, double(i / 32 % 32) / 32,
                  double(i / 1024) / 32);
    out += std::string("Shape { appearance Appearance { material Material { diffuseColor ") + colour +
           " } } geometry Box { } }\n";
  }
  return out;
}

std::string Inlines(int64_t count) {
  Write("part.wrl", "#VRML V2.0 utf8\nShape { geometry Box { } }\nShape { geometry Sphere { } }\n");
  std::string out = "#VRML V2.0 utf8\n";
  for (int64_t i = 0; i < count; ++i) out += "Inline { url \"part.wrl\" }\n";
  return out;
}

std::string ObjMaterials(int64_t count) {
  std::string out;
  for (int64_t i = 0; i < count; ++i) {
    const std::string x = std::to_string(i);
    out += "v " + x + " 0 0\nv " + x + " 1 0\nv " + x + " 0 1\nusemtl paint_" + x + "\nf -3 -2 -1\n";
  }
  return out;
}

using Loader = FileResult (*)(FileContext*);

void Load(benchmark::State& state, const std::string& path, Loader load) {
  RegisterSceneLoading();
  FilterSettings settings;
  settings.dxf.connectMode = 0;
  settings.vrml2.factor = 1.0f;
  settings.vrml2.spheres = settings.vrml2.conesCylinders = 8;
  for (auto _ : state) {
    Document document;
    benchmark::DoNotOptimize(LoadScene(path.c_str(), load, &settings, &document));
    state.counters["name_work"] = double(document.GetNameWork());
    state.counters["material_work"] = double(document.GetMaterialWork());
  }
}

// The peer's whole run over the same file, in seconds.
void Peer(benchmark::State& state, const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const std::string command = "assimp info '" + path + "' > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  state.counters["assimp_s"] = status == 0 ? took.count() : -1.0;
}

void BM_DxfLayerPerFace(benchmark::State& state) {
  const std::string path = Write("faces.dxf", LayerFaces(state.range(0)));
  Load(state, path, &LoadDxf);
  Peer(state, path);
}
BENCHMARK(BM_DxfLayerPerFace)->Arg(4096)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Vrml2DistinctColours(benchmark::State& state) {
  Load(state, Write("colours.wrl", Colours(state.range(0))), &LoadVrml2);
}
BENCHMARK(BM_Vrml2DistinctColours)->Arg(4096)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Vrml2InlinesOfOneFile(benchmark::State& state) {
  Load(state, Write("inlines.wrl", Inlines(state.range(0))), &LoadVrml2);
}
BENCHMARK(BM_Vrml2InlinesOfOneFile)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WavefrontMaterials(benchmark::State& state) {
  const std::string path = Write("materials.obj", ObjMaterials(state.range(0)));
  Load(state, path, &LoadWavefront);
  Peer(state, path);
}
BENCHMARK(BM_WavefrontMaterials)->Arg(4096)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
