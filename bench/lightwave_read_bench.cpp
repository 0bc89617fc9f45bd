// Loading a generated LightWave object of 1,000,000 quadrangles over 10
// surfaces (a 256 x 255 grid of points, since indices are 16-bit; the grid's
// quadrangles are used again in turn). Reports the load time, MB/s and the
// polygons that the document holds afterwards.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "animation/animation_types.h"
#include "filters/lightwave/lightwave_object_reader.h"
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
#include "scene/scene_object.h"

namespace {

using namespace vorlan;

// The points number 256 x 255 = 65,280, so the highest index, 65,279, still fits the two bytes
// that Put16 writes. A larger grid can pass 65,535, and Put16 would then drop the upper bits
// without a sign.
constexpr int32_t kColumns = 256;
constexpr int32_t kRows = 255;
constexpr int32_t kQuadrangles = 1000000;
constexpr int32_t kSurfaces = 10;

void Put16(std::string* out, uint32_t v) {
  out->push_back(char((v >> 8) & 0xFF));
  out->push_back(char(v & 0xFF));
}
void Put32(std::string* out, uint32_t v) {
  // High half first, as Put16 puts the high byte first: 0x12345678 becomes the bytes 12 34 56 78.
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFF);
}
void PutFloat(std::string* out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  Put32(out, bits);
}
// The size counts the content alone, not the 8 bytes of id and size. No pad byte is added, so
// content must have an even length; points and quadrangles both take 12 bytes each.
std::string Chunk(const char* id, const std::string& content) {
  std::string out(id, 4);
  Put32(&out, uint32_t(content.size()));
  return out + content;
}

std::string GridObject() {
  std::string points;
  for (int32_t y = 0; y < kRows; ++y) {
    for (int32_t x = 0; x < kColumns; ++x) {
      PutFloat(&points, float(x));
      PutFloat(&points, float(y));
      PutFloat(&points, float((x * 7 + y * 13) % 5));
    }
  }
  std::string polygons;
  // 255 x 254 = 64,770 cells, so a million quadrangles go round the grid 15 times and 28,450 cells
  // into a sixteenth.
  const int32_t cells = (kColumns - 1) * (kRows - 1);
  for (int32_t i = 0; i < kQuadrangles; ++i) {
    const int32_t cell = i % cells;
    // Cells have one column fewer than points: cell 255 is the first of row 1, so a = 256 and the
    // corners are 256, 257, 513, 512, in order round the outline.
    const uint32_t a = uint32_t(cell / (kColumns - 1) * kColumns + cell % (kColumns - 1));
    Put16(&polygons, 4);
    for (uint32_t corner : {a, a + 1, a + 1 + kColumns, a + kColumns}) Put16(&polygons, corner);
    Put16(&polygons, uint32_t(i % kSurfaces + 1));
  }
  const std::string chunks = Chunk("PNTS", points) + Chunk("POLS", polygons);
  std::string file = "FORM";
  // The FORM size includes the four bytes of "LWOB", hence the 4.
  Put32(&file, uint32_t(chunks.size() + 4));
  return file + "LWOB" + chunks;
}

// Siblings are walked by the loop and children by recursion; a null object counts 0, which ends
// both.
int64_t CountPolygons(SceneObject* object) {
  int64_t count = 0;
  for (; object; object = object->GetNext())
    count += object->GetTriangleCount() + object->GetQuadrangleCount() + CountPolygons(object->GetDown());
  return count;
}

void BM_LightwaveMillionQuadrangles(benchmark::State& state) {
  RegisterDataTagTypes();
  RegisterDocumentTagTypes();
  RegisterPolygonTypes();
  RegisterStandardMaterialType();
  RegisterObjectTypes();
  RegisterAnimationTypes();
  RegisterFilterFileTypes();
  RegisterSceneFormats();
  const std::string path = std::string("/tmp/vorlan-lwo-bench-") + std::to_string(getpid()) + ".lwo";
  const std::string bytes = GridObject();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // first load.
  std::ofstream(path, std::ios::binary) << bytes;
  FilterSettings settings;
  int64_t polygons = 0;
  for (auto _ : state) {
    Document document;
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    context.mode = 0;
    context.settings = &settings;
    context.document = &document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    if (LoadLightwaveObject(&context) != 0) state.SkipWithError("the load failed");
    // Counting and freeing stay off the clock. The document's destructor runs after ResumeTiming,
    // so the contents are freed before it.
    state.PauseTiming();
    polygons = CountPolygons(document.GetFirstObject());
    document.FreeContents();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(bytes.size()) * state.iterations());
  state.counters["polygons"] = double(polygons);
  std::remove(path.c_str());
}
BENCHMARK(BM_LightwaveMillionQuadrangles)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
