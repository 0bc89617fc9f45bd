// Every writer and every reader of a scene format at N, 2N, 4N and 8N objects,
// so that the growth per doubling shows. The scene is N boxes, each with a
// material of its own (so N objects and N materials); the readers read what our
// own writers made of it, and the formats we only read get files of N parts made
// here: LightWave objects of N surfaces, LightWave scenes of N objects and of N
// keys in one track, Imagine files of N objects, Illustrator drawings of N paths
// (side by side, or as holes of one outline) and DEM grids of N profiles.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "animation/animation_types.h"
#include "filters/dem/dem_reader.h"
#include "filters/directx/directx_writer.h"
#include "filters/dxf/dxf_reader.h"
#include "filters/illustrator/illustrator_reader.h"
#include "filters/imagine/imagine_reader.h"
#include "filters/legacy/legacy_document_reader.h"
#include "filters/lightwave/lightwave_object_reader.h"
#include "filters/lightwave/lightwave_scene_reader.h"
#include "filters/quickdraw3d/quickdraw3d_reader.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "filters/wavefront/wavefront_reader.h"
#include "filters/wavefront/wavefront_writer.h"
#include "geometry/primitives/primitive_meshes.h"
#include "materials/standard_material.h"
#include "objects/tracks/camera_light_tracks.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/object_walk.h"
#include "scene/settings/preferences_record.h"
#include "growth_bench_support.h"
#include "scene_load_support.h"
#include "vrml/vrml1/vrml1_reader.h"
#include "vrml/vrml1/vrml1_writer.h"
#include "vrml/vrml2/vrml2_load.h"
#include "vrml/vrml2/vrml2_writer.h"

namespace {

using namespace vorlan;

using namespace vorlan::growth_bench;

using Hook = FileResult (*)(FileContext*);

struct Format {
  const char* suffix;
  Hook save;
  Hook load;
};

// In the order of the Args below: the index is state.range(1).
const Format kFormats[] = {
    {"vlx", SaveOwn, LoadOwn},           {"3ds", SaveStudio3ds, LoadStudio3ds},
    {"obj", SaveWavefront, LoadWavefront}, {"dxf", SaveDxf, LoadDxf},
    {"3dmf", SaveQuickDraw3D, LoadQuickDraw3D}, {"wrl", SaveVrml1, LoadVrml1},
    {"wrl", SaveVrml2, LoadVrml2},       {"x", SaveDirectX, nullptr},
};
const char* const kFormatNames[] = {"Document", "Studio3ds", "Wavefront", "Dxf",
                                    "QuickDraw3D", "Vrml1",  "Vrml2",     "DirectX"};

std::string FileOf(int64_t format, int64_t count) {
  return Folder() + "/boxes_" + std::to_string(format) + "_" + std::to_string(count) + "." +
         kFormats[format].suffix;
}

void BM_Save(benchmark::State& state) {
  Register();
  const int64_t count = state.range(0), format = state.range(1);
  state.SetLabel(kFormatNames[format]);
  Document document;
  Boxes(&document, count);
  for (auto _ : state) {
    if (Save(kFormats[format].save, &document, FileOf(format, count)) != 0) state.SkipWithError("save failed");
  }
}

void BM_Load(benchmark::State& state) {
  Register();
  const int64_t count = state.range(0), format = state.range(1);
  state.SetLabel(kFormatNames[format]);
  const std::string path = FileOf(format, count);
  {
    Document source;
    Boxes(&source, count);
    if (Save(kFormats[format].save, &source, path) != 0) state.SkipWithError("save failed");
  }
  for (auto _ : state) {
    Document document;
    if (LoadScene(path.c_str(), kFormats[format].load, &Settings(), &document) != 0)
      state.SkipWithError("load failed");
    state.counters["name_work"] = double(document.GetNameWork());
    state.counters["material_work"] = double(document.GetMaterialWork());
  }
}

void Sizes(benchmark::internal::Benchmark* b, bool readers) {
  for (int64_t format = 0; format < int64_t(std::size(kFormats)); ++format) {
    if (readers && !kFormats[format].load) continue;
    for (int64_t n : {2000, 4000, 8000, 16000}) b->Args({n, format});
  }
  b->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_Save)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); });

// Materials of one name: the writers number them.
void BM_SaveEqualMaterialNames(benchmark::State& state) {
  Register();
  const int64_t count = state.range(0), format = state.range(1);
  state.SetLabel(kFormatNames[format]);
  Document document;
  Boxes(&document, count, true);
  for (auto _ : state) {
    if (Save(kFormats[format].save, &document, FileOf(format, count)) != 0) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveEqualMaterialNames)
    ->ArgsProduct({{2000, 4000, 8000, 16000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Load)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); });

// ---------------------------------------------------------------- formats we only read

std::string PaddedName(const std::string& s) {
  std::string out = s + std::string(1, '\0');
  if (out.size() & 1) out += '\0';
  return out;
}

void LoadFile(benchmark::State& state, const std::string& path, Hook load) {
  Register();
  for (auto _ : state) {
    Document document;
    if (LoadScene(path.c_str(), load, &Settings(), &document) != 0) state.SkipWithError("load failed");
    int64_t objects = 0, materials = 0;
    WalkObjects(document.GetFirstObject(), [&](SceneObject*) { return ++objects < 0; });
    for (Material* m = document.GetFirstMaterial(); m; m = m->GetNext()) ++materials;
    state.counters["objects"] = double(objects);
    state.counters["materials"] = double(materials);
    state.counters["name_work"] = double(document.GetNameWork());
    state.counters["material_work"] = double(document.GetMaterialWork());
  }
}

// A LightWave object of N triangles, each on a surface of its own.
std::string LightwaveSurfaces(int64_t count) {
  std::string points, polygons, names, surfaces;
  for (int64_t i = 0; i < count; ++i) {
    const float x = float(i % 128), y = float(i / 128);
    for (float p : {x, y, 0.0f, x + 0.5f, y, 0.0f, x, y + 0.5f, 0.0f}) points += BFloat(p);
    polygons += B16(3) + B16(uint32_t(3 * i)) + B16(uint32_t(3 * i + 1)) + B16(uint32_t(3 * i + 2)) +
                B16(uint32_t(i + 1));
    const std::string name = "S" + std::to_string(i);
    names += PaddedName(name);
    // Colours far enough apart that no two surfaces give equal materials.
    surfaces += Iff("SURF", PaddedName(name) + "COLR" + B16(4) +
                                std::string{char(i % 32 * 8), char(i / 32 % 32 * 8), char(i / 1024 * 8), 0} + "DIFF" +
                                B16(2) + B16(256));
  }
  const std::string chunks = Iff("PNTS", points) + Iff("SRFS", names) + Iff("POLS", polygons) + surfaces;
  return "FORM" + B32(uint32_t(chunks.size() + 4)) + "LWOB" + chunks;
}

void BM_LightwaveObjectSurfaces(benchmark::State& state) {
  // Points are indexed with 16 bits: 3N points stay under 65536.
  LoadFile(state, Write("surfaces.lwo", LightwaveSurfaces(state.range(0))), &LoadLightwaveObject);
}
BENCHMARK(BM_LightwaveObjectSurfaces)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A LightWave scene of N null objects, each the child of the one before half
// the time, with two keys each.
std::string LightwaveNulls(int64_t count) {
  std::string out = "LWSC\n1\n\nFirstFrame 1\nLastFrame 60\nFramesPerSecond 30\n";
  for (int64_t i = 0; i < count; ++i) {
    out += "AddNullObject Null" + std::to_string(i) + "\nObjectMotion (unnamed)\n9\n2\n" + std::to_string(i) +
           " 0 0 0 0 0 1 1 1\n0 0 0 0 0\n" + std::to_string(i) + " 1 0 0 0 0 1 1 1\n30 0 0 0 0\nEndBehavior 1\n";
    if (i % 2) out += "ParentObject " + std::to_string(i) + "\n";
  }
  return out;
}

void BM_LightwaveSceneObjects(benchmark::State& state) {
  LoadFile(state, Write("nulls.lws", LightwaveNulls(state.range(0))), &LoadLightwaveScene);
}
// The reader keeps at most 1998 items.
BENCHMARK(BM_LightwaveSceneObjects)->Arg(249)->Arg(499)->Arg(998)->Arg(1996)->Unit(benchmark::kMillisecond)->Iterations(1);

// One null object with N keys in its motion.
std::string LightwaveKeys(int64_t count) {
  std::string out = "LWSC\n1\n\nFirstFrame 1\nLastFrame " + std::to_string(count) +
                    "\nFramesPerSecond 30\nAddNullObject Mover\nObjectMotion (unnamed)\n9\n" +
                    std::to_string(count) + "\n";
  for (int64_t i = 0; i < count; ++i)
    out += std::to_string(i % 7) + " 0 0 0 0 0 1 1 1\n" + std::to_string(i) + " 0 0 0 0\n";
  return out + "EndBehavior 1\n";
}

void BM_LightwaveSceneKeys(benchmark::State& state) {
  LoadFile(state, Write("keys.lws", LightwaveKeys(state.range(0))), &LoadLightwaveScene);
}
BENCHMARK(BM_LightwaveSceneKeys)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// An Illustrator drawing of N closed paths side by side in rows; with a frame,
// a frame around N - 1 of them (one outline with N - 1 holes).
std::string IllustratorPaths(int64_t count, bool framed) {
  std::string out = "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 2000 2000\n%%EndProlog\n%%EndSetup\n";
  auto square = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    out += std::to_string(x0) + " " + std::to_string(y0) + " m\n" + std::to_string(x1) + " " + std::to_string(y0) +
           " l\n" + std::to_string(x1) + " " + std::to_string(y1) + " l\n" + std::to_string(x0) + " " +
           std::to_string(y1) + " l\nf\n";
  };
  const int64_t squares = framed ? count - 1 : count;
  if (framed) square(-5, -5, 1285, (squares + 127) / 128 * 10 + 5);
  for (int64_t i = 0; i < squares; ++i) {
    const int64_t x = i % 128 * 10, y = i / 128 * 10;
    square(x, y, x + 5, y + 5);
  }
  return out + "%%PageTrailer\n%%Trailer\n%%EOF\n";
}

void BM_IllustratorPaths(benchmark::State& state) {
  LoadFile(state, Write("paths.ai", IllustratorPaths(state.range(0), false)), &LoadIllustrator);
}
BENCHMARK(BM_IllustratorPaths)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IllustratorHoles(benchmark::State& state) {
  LoadFile(state, Write("holes.ai", IllustratorPaths(state.range(0), true)), &LoadIllustrator);
}
BENCHMARK(BM_IllustratorHoles)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// An Imagine file of N triangles, each an object of its own with a name and a colour.
std::string ImagineObjects(int64_t count) {
  auto fixed = [](double v) { return B32(uint32_t(int32_t(std::lround(v * 65536)))); };
  std::string chunks;
  for (int64_t i = 0; i < count; ++i) {
    std::string name = "Obj" + std::to_string(i);
    name.resize(18, '\0');
    const double x = double(i % 128), y = double(i / 128);
    const std::string points = B16(3) + fixed(x) + fixed(y) + fixed(0) + fixed(x + 0.5) + fixed(y) + fixed(0) +
                               fixed(x) + fixed(y + 0.5) + fixed(0);
    chunks += Iff("DESC", "") + Iff("NAME", name) + Iff("SHAP", B16(2) + B16(0)) + Iff("PNTS", points) +
              Iff("EDGE", B16(3) + B16(0) + B16(1) + B16(1) + B16(2) + B16(2) + B16(0)) +
              Iff("FACE", B16(1) + B16(0) + B16(1) + B16(2)) +
              Iff("COLR", std::string{0, char(i % 256), char(i / 256 % 256), 7}) + Iff("TOBJ", "");
  }
  return "FORM" + B32(uint32_t(chunks.size() + 4)) + "TDDD" + chunks;
}

void BM_ImagineObjects(benchmark::State& state) {
  LoadFile(state, Write("objects.iob", ImagineObjects(state.range(0))), &LoadImagine);
}
BENCHMARK(BM_ImagineObjects)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A document of the previous generation: N materials, then N objects, each
// textured with one of them.
std::string LegacyObjects(int64_t count) {
  auto real = [](float f) { return BFloat(f); };
  auto record = [](int type, const std::string& data) {
    return B32(uint32_t(type) << 24 | uint32_t(data.size())) + data;
  };
  auto sub = [](int tag, const std::string& data) {
    return std::string{char(tag >> 8), char(tag & 0xFF), char(data.size() >> 8), char(data.size() & 0xFF)} + data;
  };
  std::string chunks;
  for (int64_t i = 0; i < count; ++i) chunks += Iff("MAT4", sub(64, "M" + std::to_string(i)) + sub(0, ""));
  for (int64_t i = 0; i < count; ++i) {
    const std::string name = "O" + std::to_string(i);
    std::string base;
    for (float f : {float(i % 128), float(i / 128), 0.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f}) base += real(f);
    std::string texture;
    for (int k = 0; k < 13; ++k) texture += real(1.0f);
    chunks += Iff("OBJ5", record(1, base + char(name.size()) + name + char(0)) +
                              record(23, texture + B32(2) + B32(1) + B32(uint32_t(i))) + B32(0));
  }
  return "FORM" + B32(uint32_t(chunks.size() + 4)) + "VEZI" + chunks;
}

void BM_LegacyDocumentObjects(benchmark::State& state) {
  LoadFile(state, Write("objects.vez", LegacyObjects(state.range(0))), &LoadLegacyDocument);
}
BENCHMARK(BM_LegacyDocumentObjects)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
