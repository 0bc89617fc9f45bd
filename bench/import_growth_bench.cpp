// Imports and exports whose work could grow faster than their input, each at
// N, 2N and 4N (some 8N) so that the growth per doubling shows: a DXF drawing with
// one face per layer (as our writer makes them), VRML 2 files of N distinct
// diffuse colours, of N Inlines of one file, of N files inlining one file and of
// N floors inlining N rooms inlining one file, a Wavefront file of N materials;
// every writer over N objects of one long name, over one object with N texture
// tags and over N levels of groups (read back by each reader); text files of one
// line holding N values; a LightWave scene loading one object file N times and
// one chaining N items as parents; VRML 1 files naming one WWWInline N times; a
// document of N materials imported into one holding the same N. assimp reads the
// same DXF and Wavefront files beside ours ("assimp_s", its whole process).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "animation/animation_types.h"
#include "filters/directx/directx_writer.h"
#include "filters/dxf/dxf_reader.h"
#include "filters/kit/primitive_meshes.h"
#include "filters/lightwave/lightwave_scene_reader.h"
#include "filters/quickdraw3d/quickdraw3d_reader.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "filters/wavefront/wavefront_reader.h"
#include "filters/wavefront/wavefront_writer.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_context.h"
#include "scene/files/file_loading.h"
#include "scene/object_walk.h"
#include "scene/settings/preferences_record.h"
#include "scene/tags/texture_tag_data.h"
#include "growth_bench_support.h"
#include "scene_load_support.h"
#include "vrml/vrml1/vrml1_reader.h"
#include "vrml/vrml1/vrml1_writer.h"
#include "vrml/vrml2/vrml2_load.h"
#include "vrml/vrml2/vrml2_parser.h"
#include "vrml/vrml2/vrml2_writer.h"

namespace {

using namespace vorlan;
using vorlan::growth_bench::Folder;
using vorlan::growth_bench::Write;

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

using namespace vorlan::growth_bench;
using Loader = FileResult (*)(FileContext*);

void Load(benchmark::State& state, const std::string& path, Loader load) {
  Register();
  for (auto _ : state) {
    Document document;
    if (LoadScene(path.c_str(), load, &Settings(), &document) != 0) state.SkipWithError("load failed");
    int64_t objects = 0;
    WalkObjects(document.GetFirstObject(), [&](SceneObject*) { return ++objects < 0; });
    state.counters["objects"] = double(objects);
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

// A file of about 30 KB: a mesh of 1,600 points and two boxes.
void WriteFurniture() {
  std::string out = "#VRML V2.0 utf8\nShape { geometry Box { } }\nShape { geometry IndexedFaceSet {\n coord Coordinate { point [\n";
  for (int32_t i = 0; i < 1600; ++i) out += std::to_string(i % 40) + ".25 " + std::to_string(i / 40) + ".5 0.125,\n";
  out += "] }\n coordIndex [\n";
  for (int32_t i = 0; i + 41 < 1600; i += 2) {
    out += std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 41) + " " + std::to_string(i + 40) + " -1\n";
  }
  Write("furniture.wrl", out + "] } }\nTransform { translation 1 2 3 children Shape { geometry Box { } } }\n");
}

// Parses and converts as LoadVrml2 does, keeping the parser for its counts.
void ParseInlines(benchmark::State& state, const std::string& path) {
  Register();
  for (auto _ : state) {
    Document document;
    Vrml2Parser parser;
    if (parser.Open(path.c_str(), &document, nullptr, &Settings(), 1) != 0) state.SkipWithError("open failed");
    parser.ParseTopLevel();
    if (parser.Status() != VRML2_STATUS_END) state.SkipWithError("parse failed");
    parser.ConvertAll();
    int64_t objects = 0;
    WalkObjects(document.GetFirstObject(), [&](SceneObject*) { return ++objects < 0; });
    state.counters["objects"] = double(objects);
    state.counters["inline_reads"] = parser.Bounds().inlineReads;
    state.counters["inline_MB"] = double(parser.Bounds().inlineBytes) / (1 << 20);
    if (parser.Bounds().Reached()) state.SkipWithError("bounds reached");
  }
}

// N files of one Inline each, all naming the same file.
void BM_Vrml2ChainsToOneFile(benchmark::State& state) {
  WriteFurniture();
  std::string world = "#VRML V2.0 utf8\n";
  for (int64_t i = 0; i < state.range(0); ++i) {
    const std::string name = "line" + std::to_string(i) + ".wrl";
    Write(name, "#VRML V2.0 utf8\nInline { url \"furniture.wrl\" }\n");
    world += "Inline { url \"" + name + "\" }\n";
  }
  ParseInlines(state, Write("lines.wrl", world));
}
BENCHMARK(BM_Vrml2ChainsToOneFile)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

// N floors, each inlining the same N rooms, each room the same furniture:
// N x N chains reach the furniture file.
void BM_Vrml2FloorsOfRooms(benchmark::State& state) {
  WriteFurniture();
  const int64_t n = state.range(0);
  std::string world = "#VRML V2.0 utf8\n", floor = "#VRML V2.0 utf8\n";
  for (int64_t i = 0; i < n; ++i) {
    const std::string room = "room" + std::to_string(i) + ".wrl";
    Write(room, "#VRML V2.0 utf8\nTransform { translation " + std::to_string(i) + " 0 0 children Inline { url \"furniture.wrl\" } }\n");
    floor += "Inline { url \"" + room + "\" }\n";
  }
  for (int64_t i = 0; i < n; ++i) {
    const std::string name = "floor" + std::to_string(i) + "_" + std::to_string(n) + ".wrl";
    Write(name, floor);
    world += "Transform { translation 0 " + std::to_string(i) + " 0 children Inline { url \"" + name + "\" } }\n";
  }
  ParseInlines(state, Write("floors.wrl", world));
}
BENCHMARK(BM_Vrml2FloorsOfRooms)->Arg(6)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WavefrontMaterials(benchmark::State& state) {
  const std::string path = Write("materials.obj", ObjMaterials(state.range(0)));
  Load(state, path, &LoadWavefront);
  Peer(state, path);
}
BENCHMARK(BM_WavefrontMaterials)->Arg(4096)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->Iterations(1);


// ---------------------------------------------------------------- every writer

struct Format {
  const char* name;
  const char* suffix;
  Loader save;
  Loader load;
};

// The index is the benchmark's second argument.
const Format kFormats[] = {
    {"Document", "vlx", SaveOwn, LoadOwn},        {"Studio3ds", "3ds", SaveStudio3ds, LoadStudio3ds},
    {"Wavefront", "obj", SaveWavefront, LoadWavefront}, {"Dxf", "dxf", SaveDxf, LoadDxf},
    {"QuickDraw3D", "3dmf", SaveQuickDraw3D, LoadQuickDraw3D}, {"Vrml1", "wrl", SaveVrml1, LoadVrml1},
    {"Vrml2", "wrl", SaveVrml2, LoadVrml2},       {"DirectX", "x", SaveDirectX, nullptr},
};

// Saves the document made by make through the format, timed; then reads the
// file back untimed, so that a reader's failure shows as an error.
template <class Make>
void SaveAndRead(benchmark::State& state, const char* shape, Make&& make) {
  Register();
  const int64_t count = state.range(0);
  const Format& format = kFormats[state.range(1)];
  state.SetLabel(format.name);
  const std::string path = Folder() + "/" + shape + "_" + std::to_string(count) + "." + format.suffix;
  Document document;
  make(&document, count);
  for (auto _ : state) {
    if (Save(format.save, &document, path) != 0) state.SkipWithError("save failed");
  }
  if (!format.load) return;
  Document back;
  const auto start = std::chrono::steady_clock::now();
  if (LoadScene(path.c_str(), format.load, &Settings(), &back) != 0) state.SkipWithError("read back failed");
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  state.counters["read_ms"] = took.count();
}

void WriterSizes(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> sizes) {
  for (int64_t format = 0; format < int64_t(std::size(kFormats)); ++format)
    for (int64_t n : sizes) b->Args({n, format});
  b->Unit(benchmark::kMillisecond)->Iterations(1);
}

// N boxes of one name longer than any writer keeps: every writer numbers them.
void BM_SaveLongEqualNames(benchmark::State& state) {
  SaveAndRead(state, "names", [](Document* document, int64_t count) {
    Boxes(document, count);
    for (SceneObject* o = document->GetFirstObject(); o; o = o->GetNext())
      o->SetName("AVeryLongNameThatEveryOneOfTheBoxesHas");
  });
}
BENCHMARK(BM_SaveLongEqualNames)->Apply([](benchmark::internal::Benchmark* b) {
  WriterSizes(b, {2000, 4000, 8000, 16000});
});

// One box with N texture tags, each of a material of its own.
void BM_SaveTextureTags(benchmark::State& state) {
  SaveAndRead(state, "tags", [](Document* document, int64_t count) {
    Boxes(document, 1);
    SceneObject* box = document->GetFirstObject();
    Material* last = document->GetFirstMaterial();
    for (int64_t i = 1; i < count; ++i) {
      auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
      material->SetName(("Layer" + std::to_string(i)).c_str());
      document->InsertMaterial(material, last, 0);
      last = material;
      if (TextureTagData* tag = box->AddTextureTag()) tag->material = material;
    }
  });
}
BENCHMARK(BM_SaveTextureTags)->Apply([](benchmark::internal::Benchmark* b) {
  WriterSizes(b, {1000, 2000, 4000, 8000});
});

// N groups each inside the one before, a box in the innermost.
void NestedGroups(Document* document, int64_t count) {
  SceneObject* parent = nullptr;
  for (int64_t i = 0; i < count; ++i) {
    SceneObject* group = NewGroupObject(("Level" + std::to_string(i)).c_str());
    group->SetPosition(1, 0, 0);
    document->InsertObject(group, parent, nullptr, 0);
    parent = group;
  }
  SceneObject* box = MakeBoxMesh("Box", 1.0f, 0.75f, 0.5f);
  box->Update();
  document->InsertObject(box, parent, nullptr, 0);
}

// Within the own document's nesting bound.
void BM_SaveNestedGroups(benchmark::State& state) { SaveAndRead(state, "nested", NestedGroups); }
BENCHMARK(BM_SaveNestedGroups)->Apply([](benchmark::internal::Benchmark* b) {
  WriterSizes(b, {100, 200, 400, 800});
});

// ---------------------------------------------------------------- text files of one line

std::string ObjOneFace(int64_t count) {
  std::string points, face = "f";
  for (int64_t i = 0; i < count; ++i) {
    const double a = 6.283185307 * double(i) / double(count);
    points += "v " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0\n";
    face += " " + std::to_string(i + 1);
  }
  return points + face + "\n";
}

// Points and faces on one line, the face indices parted by sep.
std::string OneLineFaces(int64_t count, const char* sep, std::string* faces) {
  std::string points;
  for (int64_t i = 0; i < count; ++i) {
    const std::string x = std::to_string(i % 128), y = std::to_string(i / 128);
    points += x + " " + y + " 0, " + x + ".5 " + y + " 0, " + x + " " + y + ".5 0, ";
    for (int64_t corner : {3 * i, 3 * i + 1, 3 * i + 2, int64_t(-1)}) *faces += std::to_string(corner) + sep;
  }
  return points;
}

std::string Vrml2OneLine(int64_t count) {
  std::string faces;
  const std::string points = OneLineFaces(count, " ", &faces);
  return "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ " + points +
         "] } coordIndex [ " + faces + "] } }\n";
}

std::string Vrml1OneLine(int64_t count) {
  std::string faces;
  const std::string points = OneLineFaces(count, ", ", &faces);
  return "#VRML V1.0 ascii\nSeparator { Coordinate3 { point [ " + points + "] } IndexedFaceSet { coordIndex [ " +
         faces + "] } }\n";
}

// A layer name of N characters on one face.
std::string DxfLongName(int64_t count) {
  return "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n" + std::string(size_t(count), 'L') +
         "\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n0\nENDSEC\n0\nEOF\n";
}

// A QuickDraw 3D text file of N triangles with all values on one line.
std::string QuickDrawOneLine(int64_t count) {
  std::string out = "3DMetafile ( 1 6 Normal tableofcontents0> ) ";
  for (int64_t i = 0; i < count; ++i) {
    const std::string x = std::to_string(i % 128), y = std::to_string(i / 128);
    out += "Triangle ( " + x + " " + y + " 0 " + x + ".5 " + y + " 0 " + x + " " + y + ".5 0 ) ";
  }
  return out + "\n";
}

void BM_OneLine(benchmark::State& state) {
  const int64_t count = state.range(0);
  switch (state.range(1)) {
    case 0:
      state.SetLabel("Wavefront face of N corners");
      Load(state, Write("line.obj", ObjOneFace(count)), &LoadWavefront);
      break;
    case 1:
      state.SetLabel("VRML 2 face set");
      Load(state, Write("line2.wrl", Vrml2OneLine(count)), &LoadVrml2);
      break;
    case 2:
      state.SetLabel("VRML 1 face set");
      Load(state, Write("line1.wrl", Vrml1OneLine(count)), &LoadVrml1);
      break;
    case 3:
      state.SetLabel("DXF layer name of N characters");
      Load(state, Write("line.dxf", DxfLongName(count * 16)), &LoadDxf);
      break;
    case 4:
      state.SetLabel("LightWave scene, a null's name of N characters");
      Load(state, Write("line.lws", "LWSC\n1\n\nAddNullObject " + std::string(size_t(count * 16), 'N') + "\n"),
           &LoadLightwaveScene);
      break;
    default:
      state.SetLabel("QuickDraw 3D triangles");
      Load(state, Write("line.3dmf", QuickDrawOneLine(count)), &LoadQuickDraw3D);
      break;
  }
}
BENCHMARK(BM_OneLine)
    ->ArgsProduct({{4096, 8192, 16384, 32768}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---------------------------------------------------------------- repeated and chained parts

// One LightWave object file (a triangle on surface "Paint") loaded N times.
std::string LightwaveSameObject(int64_t count) {
  std::string points;
  for (float p : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) points += BFloat(p);
  const std::string chunks = Iff("PNTS", points) + Iff("SRFS", std::string("Paint\0", 6)) +
                             Iff("POLS", B16(3) + B16(0) + B16(1) + B16(2) + B16(1)) +
                             Iff("SURF", std::string("Paint\0", 6) + "COLR" + B16(4) + std::string{char(200), 0, 0, 0});
  Write("part.lwo", "FORM" + B32(uint32_t(chunks.size() + 4)) + "LWOB" + chunks);
  std::string out = "LWSC\n1\n\nFirstFrame 1\nLastFrame 60\nFramesPerSecond 30\n";
  for (int64_t i = 0; i < count; ++i)
    out += "LoadObject part.lwo\nObjectMotion (unnamed)\n9\n1\n" + std::to_string(i) +
           " 0 0 0 0 0 1 1 1\n0 0 0 0 0\nEndBehavior 1\n";
  return out;
}

void BM_LightwaveSceneSameObject(benchmark::State& state) {
  Load(state, Write("same.lws", LightwaveSameObject(state.range(0))), &LoadLightwaveScene);
}
// The reader keeps at most 1998 items.
BENCHMARK(BM_LightwaveSceneSameObject)->Arg(249)->Arg(499)->Arg(998)->Arg(1996)->Unit(benchmark::kMillisecond)->Iterations(1);

// N null objects, each the child of the one before.
std::string LightwaveChain(int64_t count) {
  std::string out = "LWSC\n1\n\nFirstFrame 1\nLastFrame 60\nFramesPerSecond 30\n";
  for (int64_t i = 0; i < count; ++i) {
    out += "AddNullObject Null" + std::to_string(i) +
           "\nObjectMotion (unnamed)\n9\n1\n1 0 0 0 0 0 1 1 1\n0 0 0 0 0\nEndBehavior 1\n";
    if (i) out += "ParentObject " + std::to_string(i) + "\n";
  }
  return out;
}

void BM_LightwaveSceneChain(benchmark::State& state) {
  Load(state, Write("chain.lws", LightwaveChain(state.range(0))), &LoadLightwaveScene);
}
BENCHMARK(BM_LightwaveSceneChain)->Arg(249)->Arg(499)->Arg(998)->Arg(1996)->Unit(benchmark::kMillisecond)->Iterations(1);

std::string Vrml1Inlines(int64_t count) {
  Write("part1.wrl", "#VRML V1.0 ascii\nSeparator { Cube { } }\n");
  std::string out = "#VRML V1.0 ascii\nSeparator {\n";
  for (int64_t i = 0; i < count; ++i) out += "WWWInline { name \"part1.wrl\" }\n";
  return out + "Cube { }\n}\n";
}

void BM_Vrml1InlinesOfOneFile(benchmark::State& state) {
  Load(state, Write("inlines1.wrl", Vrml1Inlines(state.range(0))), &LoadVrml1);
}
BENCHMARK(BM_Vrml1InlinesOfOneFile)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A document of N boxes and materials imported into one that holds the same
// (every material name is taken): objects and materials, or materials alone.
void BM_ImportDocumentOfTakenNames(benchmark::State& state) {
  Register();
  const int64_t count = state.range(0);
  const int32_t objects = int32_t(state.range(1));
  state.SetLabel(objects ? "objects and materials" : "materials");
  const std::string path = Folder() + "/import_" + std::to_string(count) + ".vlx";
  {
    Document source;
    Boxes(&source, count);
    if (Save(SaveOwn, &source, path) != 0) state.SkipWithError("save failed");
  }
  for (auto _ : state) {
    state.PauseTiming();
    Document target;
    Boxes(&target, count);
    state.ResumeTiming();
    if (MergeFile(&target, nullptr, path.c_str(), objects, 1) != 1) state.SkipWithError("import failed");
    state.counters["name_work"] = double(target.GetNameWork());
    state.counters["material_work"] = double(target.GetMaterialWork());
  }
}
BENCHMARK(BM_ImportDocumentOfTakenNames)
    ->ArgsProduct({{2000, 4000, 8000, 16000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
