// Loading generated 3D Studio files: one mesh of 1,000,000 faces (16 face
// chunks over a 256 x 255 grid of points, since counts and indices are 16-bit),
// 20,000 small named meshes, and a keyframer section of 30,000 nodes with a
// position track of 100 keys each. Reports the load time, MB/s and the faces
// that the document holds afterwards.
//
// Then files of our writer read as written and with every float of their
// place chunks moved 1 to 32 units in the last place, as another program's
// rounding leaves them, which the reader settles: N turned, unevenly scaled
// boxes in a random tree (N = 1,000 to 4,000) and N such boxes under N / 4
// turned cameras (N = 400 to 1,600; 800 under 200 the size to watch).
// Counters: CPU seconds of each read, their ratio, each one's growth against
// the case of half the size, and whether each read saved unchanged is its
// file. Last, a one-box file merged into N boxes (N = 2,000 to 8,000) against
// merged into an empty document.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "animation/animation_types.h"
#include "filters/scene_formats.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"
#include "scene/object_walk.h"
#include "scene/scene_object.h"
#include "growth_bench_support.h"
#include "studio3ds_bench_scenes.h"

namespace {

using namespace vorlan;

constexpr int32_t kGrid = 256;
// Rows: 256 x 256 points would not fit the 16-bit point count.
constexpr int32_t kRows = 255;
constexpr int32_t kFaceChunks = 16;
constexpr int32_t kFacesPerChunk = 62500;
constexpr int32_t kNamedMeshes = 20000;

void Put16(std::string* out, uint32_t v) {
  out->push_back(char(v & 0xFF));
  out->push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutFloat(std::string* out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  Put32(out, bits);
}
std::string Chunk(uint32_t id, const std::string& content) {
  std::string out;
  Put16(&out, id);
  Put32(&out, uint32_t(content.size() + 6));
  return out + content;
}

std::string GridMesh() {
  std::string points;
  Put16(&points, kGrid * kRows);
  for (int32_t y = 0; y < kRows; ++y) {
    for (int32_t x = 0; x < kGrid; ++x) {
      PutFloat(&points, float(x));
      PutFloat(&points, float(y));
      PutFloat(&points, float((x * 7 + y * 13) % 5));
    }
  }
  std::string mesh = Chunk(0x4110, points);
  // Triangles (a, a + 1, a + 256 s): distinct and never flat.
  int32_t a = 0, s = 1;
  for (int32_t c = 0; c < kFaceChunks; ++c) {
    std::string faces;
    Put16(&faces, kFacesPerChunk);
    for (int32_t f = 0; f < kFacesPerChunk; ++f) {
      if (a + 1 + kGrid * s >= kGrid * kRows) {
        a = 0;
        ++s;
      }
      Put16(&faces, uint32_t(a));
      Put16(&faces, uint32_t(a + 1));
      Put16(&faces, uint32_t(a + kGrid * s));
      Put16(&faces, 7);
      ++a;
    }
    mesh += Chunk(0x4120, faces);
  }
  return Chunk(0x4000, std::string("Grid") + '\0' + Chunk(0x4100, mesh));
}

std::string NamedMeshes() {
  std::string editor;
  for (int32_t i = 0; i < kNamedMeshes; ++i) {
    std::string points;
    Put16(&points, 4);
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}) PutFloat(&points, v + i);
    // A tetrahedron: four faces of three indices and their flags.
    std::string faces;
    Put16(&faces, 4);
    const uint32_t corners[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
    for (const auto& face : corners) {
      for (uint32_t k : face) Put16(&faces, k);
      Put16(&faces, 7);
    }
    char name[16];
    std::snprintf(name, sizeof name, "M%05d", int(i));
    editor += Chunk(0x4000, std::string(name) + '\0' + Chunk(0x4100, Chunk(0x4110, points) + Chunk(0x4120, faces)));
  }
  return editor;
}

constexpr int32_t kKeyframerNodes = 30000;
constexpr int32_t kKeysPerTrack = 100;

std::string KeyframerNodes() {
  std::string nodes = Chunk(0xB00A, std::string("\x05\0ANIM\0", 7) + std::string("\x64\0\0\0", 4));
  for (int32_t i = 0; i < kKeyframerNodes; ++i) {
    std::string id, header, track;
    Put16(&id, uint32_t(i));
    char name[16];
    std::snprintf(name, sizeof name, "N%05d", int(i));
    header = std::string(name) + '\0';
    Put16(&header, 0);
    Put16(&header, 0);
    // Every tenth node hangs under the node before it.
    Put16(&header, i % 10 ? uint32_t(i - 1) : 0xFFFFu);
    Put16(&track, 0);
    track += std::string(8, '\0');
    Put32(&track, kKeysPerTrack);
    for (int32_t k = 0; k < kKeysPerTrack; ++k) {
      Put32(&track, uint32_t(k * 5));
      Put16(&track, 0);
      for (float v : {float(i), float(k), 0.0f}) PutFloat(&track, v);
    }
    nodes += Chunk(0xB002, Chunk(0xB030, id) + Chunk(0xB010, header) + Chunk(0xB020, track));
  }
  return Chunk(0xB000, nodes);
}

std::string WriteFile(const char* name, const std::string& editor, const std::string& keyframer = std::string()) {
  const std::string path = std::string("/tmp/vorlan-3ds-bench-") + std::to_string(getpid()) + "-" + name;
  std::ofstream(path, std::ios::binary) << Chunk(0x4D4D, Chunk(0x3D3D, editor) + keyframer);
  return path;
}

// The types of every case once: cameras and lights and their tracks too.
void Register() { growth_bench::Register(); }

int64_t CountFaces(SceneObject* object) {
  int64_t faces = 0;
  for (; object; object = object->GetNext()) faces += object->GetTriangleCount() + CountFaces(object->GetDown());
  return faces;
}

void Load(benchmark::State& state, const std::string& path) {
  FilterSettings settings;
  int64_t bytes = 0;
  int64_t faces = 0;
  for (auto _ : state) {
    Document document;
    FileContext context;
    context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
    context.settings = &settings;
    context.document = &document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    if (LoadStudio3ds(&context) != 0) state.SkipWithError("the load failed");
    state.PauseTiming();
    faces = CountFaces(document.GetFirstObject());
    document.FreeContents();
    state.ResumeTiming();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    bytes += int64_t(in.tellg());
  }
  state.SetBytesProcessed(bytes);
  state.counters["faces"] = double(faces);
  std::remove(path.c_str());
}

void BM_Studio3dsMillionFaceMesh(benchmark::State& state) {
  Register();
  Load(state, WriteFile("grid.3ds", GridMesh()));
}
BENCHMARK(BM_Studio3dsMillionFaceMesh)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Studio3dsTwentyThousandMeshes(benchmark::State& state) {
  Register();
  Load(state, WriteFile("named.3ds", NamedMeshes()));
}
BENCHMARK(BM_Studio3dsTwentyThousandMeshes)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Studio3dsThirtyThousandNodes(benchmark::State& state) {
  Register();
  Load(state, WriteFile("nodes.3ds", std::string(), KeyframerNodes()));
}
BENCHMARK(BM_Studio3dsThirtyThousandNodes)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---------------------------------------------------------------- floats a few units off ours

using namespace vorlan::studio3ds_bench;

struct ReadPair {
  std::string plain, nudged;
  int64_t nudgedFloats = 0;
};

// The document as our writer saves it, and that file with its place floats nudged.
ReadPair WritePair(const std::string& name, Document* document) {
  ReadPair pair;
  pair.plain = BenchFolder() + "/" + name + ".3ds";
  if (growth_bench::Save(SaveStudio3ds, document, pair.plain) != 0) return ReadPair();
  const std::string nudged = NudgedCopy(ReadWhole(pair.plain), &pair.nudgedFloats);
  pair.nudged = growth_bench::Write(name + "-nudged.3ds", nudged);
  return pair;
}

// CPU seconds of one load as File > Open makes it (objects, materials and
// settings, no messages), or as File > Merge makes it into document; -1 when
// it fails. With back, whether the document saved unchanged is the file.
double ReadSeconds(const std::string& path, int64_t* objects, bool* back = nullptr, Document* into = nullptr) {
  Document own;
  Document& document = into ? *into : own;
  FileContext context;
  context.loadObjects = context.loadMaterials = 1;
  context.loadEnvironment = into ? 0 : 1;
  context.mode = 0;
  context.settings = &growth_bench::Settings();
  context.document = &document;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  const double start = bench::CpuSeconds();
  if (LoadStudio3ds(&context) != 0) return -1;
  const double seconds = bench::CpuSeconds() - start;
  *objects = 0;
  WalkObjects(document.GetFirstObject(), [objects](SceneObject*) { return ++*objects < 0; });
  if (back) {
    const std::string again = path + "-again.3ds";
    *back = growth_bench::Save(SaveStudio3ds, &document, again) == 0 && ReadWhole(again) == ReadWhole(path);
    std::remove(again.c_str());
  }
  return seconds;
}

void ReadBoth(benchmark::State& state, const char* series, const ReadPair& pair) {
  if (pair.plain.empty()) {
    state.SkipWithError("the save failed");
    return;
  }
  for (auto _ : state) {
    int64_t objects = 0, nudgedObjects = 0;
    bool plainBack = false, nudgedBack = false;
    const double plain = ReadSeconds(pair.plain, &objects, &plainBack);
    const double nudged = ReadSeconds(pair.nudged, &nudgedObjects, &nudgedBack);
    // Saved unchanged, each is the file it was read from.
    state.counters["plain_back"] = plainBack ? 1 : 0;
    state.counters["nudged_back"] = nudgedBack ? 1 : 0;
    if (plain < 0 || nudged < 0 || objects != nudgedObjects) {
      state.SkipWithError("a load failed or the two loads made different objects");
      break;
    }
    state.counters["plain_s"] = plain;
    state.counters["nudged_s"] = nudged;
    state.counters["ratio"] = plain > 0 ? nudged / plain : 0;
    const int64_t size = state.range(0);
    if (const double growth = PerDoubling(std::string(series) + "-plain", size, plain))
      state.counters["plain_x2"] = growth;
    if (const double growth = PerDoubling(std::string(series) + "-nudged", size, nudged))
      state.counters["nudged_x2"] = growth;
    state.counters["objects"] = double(objects);
  }
  state.counters["floats_nudged"] = double(pair.nudgedFloats);
  std::remove(pair.plain.c_str());
  std::remove(pair.nudged.c_str());
}

void BM_Studio3dsReadTurnedBoxes(benchmark::State& state) {
  Register();
  Document document;
  TurnedBoxes(&document, state.range(0));
  const ReadPair pair = WritePair("turned-" + std::to_string(state.range(0)), &document);
  document.FreeContents();
  ReadBoth(state, "turned", pair);
}
BENCHMARK(BM_Studio3dsReadTurnedBoxes)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Studio3dsReadBoxesUnderCameras(benchmark::State& state) {
  Register();
  Document document;
  MeshesUnderHolders(&document, state.range(0), int32_t(state.range(0) / 4), 0);
  const ReadPair pair = WritePair("under-cameras-" + std::to_string(state.range(0)), &document);
  document.FreeContents();
  ReadBoth(state, "under-cameras", pair);
}
BENCHMARK(BM_Studio3dsReadBoxesUnderCameras)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A one-box file merged into N boxes against merged into an empty document:
// the load measures only the objects it read.
void BM_Studio3dsMergeOneBox(benchmark::State& state) {
  Register();
  Document one;
  TurnedBoxes(&one, 1, 9);
  const std::string path = BenchFolder() + "/one-box.3ds";
  if (growth_bench::Save(SaveStudio3ds, &one, path) != 0) {
    state.SkipWithError("the save failed");
    return;
  }
  one.FreeContents();
  for (auto _ : state) {
    Document full;
    TurnedBoxes(&full, state.range(0));
    int64_t objects = 0;
    // The least of a few merges each: one takes well under a millisecond.
    double intoEmpty = HUGE_VAL, intoFull = HUGE_VAL;
    for (int32_t k = 0; k < 5; ++k) {
      Document fresh;
      intoEmpty = std::min(intoEmpty, ReadSeconds(path, &objects, nullptr, &fresh));
      intoFull = std::min(intoFull, ReadSeconds(path, &objects, nullptr, &full));
    }
    state.counters["empty_s"] = intoEmpty;
    state.counters["merge_s"] = intoFull;
    state.counters["ratio"] = intoEmpty > 0 ? intoFull / intoEmpty : 0;
    state.counters["objects"] = double(objects);
    full.FreeContents();
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_Studio3dsMergeOneBox)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------- many keyframer nodes

namespace aimed_pairs {

// N cameras, each aimed at a target object of its name with ".t" appended:
// 2N keyframer nodes, whose ids the reader indexes as it meets them.
void AimedCameras(Document* document, int64_t count) {
  Random random(5);
  SceneObject* lastTop = nullptr;
  for (int64_t i = 0; i < count; ++i) {
    SceneObject* camera = PlaceLast(document, MakeCamera("Camera", i), nullptr, &lastTop);
    camera->SetPosition(random.Uniform(-500, 500), random.Uniform(-500, 500), random.Uniform(-500, 500));
    char name[40];
    std::snprintf(name, sizeof name, "%s.t", camera->GetName());
    SceneObject* target = PlaceLast(document, CreatePolygonObject(name, 0, 0, 0, 0), nullptr, &lastTop);
    target->SetPosition(random.Uniform(-500, 500), random.Uniform(-500, 500), random.Uniform(-500, 500));
  }
}

}  // namespace aimed_pairs

// Reading our file of N aimed camera and target pairs: the growth per
// doubling of N (x2 is linear).
void BM_Studio3dsReadAimedPairs(benchmark::State& state) {
  Register();
  Document document;
  aimed_pairs::AimedCameras(&document, state.range(0));
  const std::string path = BenchFolder() + "/aimed-" + std::to_string(state.range(0)) + ".3ds";
  const bool saved = growth_bench::Save(SaveStudio3ds, &document, path) == 0;
  document.FreeContents();
  if (!saved) {
    state.SkipWithError("the save failed");
    return;
  }
  for (auto _ : state) {
    int64_t objects = 0;
    const double seconds = ReadSeconds(path, &objects);
    if (seconds < 0) {
      state.SkipWithError("the load failed");
      break;
    }
    state.counters["read_s"] = seconds;
    if (const double growth = PerDoubling("aimed", state.range(0), seconds)) state.counters["read_x2"] = growth;
    state.counters["objects"] = double(objects);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_Studio3dsReadAimedPairs)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
