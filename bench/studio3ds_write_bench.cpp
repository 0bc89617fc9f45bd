// Saving 3D Studio files: one mesh of 1,000,000 triangles (48 pieces of 21,000
// faces) and 10,000 small meshes. Reports the time of both passes together and
// the bytes written per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "filters/scene_formats.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace {

using namespace vorlan;

constexpr int32_t kBigTriangles = 1000000;
constexpr int32_t kSmallMeshes = 10000;

void Register() {
  RegisterDataTagTypes();
  RegisterDocumentTagTypes();
  RegisterPolygonTypes();
  RegisterStandardMaterialType();
  RegisterFilterFileTypes();
  RegisterSceneFormats();
}

// A strip of triangles (i, i + 1, i + 2) over count + 2 points.
SceneObject* Strip(const char* name, int32_t count, float offset) {
  SceneObject* mesh = CreatePolygonObject(name, count + 2, 0, count, 0);
  Vector* p = mesh->GetPoints();
  for (int32_t i = 0; i < count + 2; ++i) p[i] = Vector(float(i / 2) + offset, float(i % 2), 0.0f);
  Triangle* t = mesh->GetTriangles();
  for (int32_t i = 0; i < count; ++i) t[i] = Triangle{i, i + 1, i + 2};
  mesh->Update();
  return mesh;
}

void Save(benchmark::State& state, Document* document) {
  FilterSettings settings;
  const std::string path = std::string("/tmp/vorlan-3ds-write-bench-") + std::to_string(getpid()) + ".3ds";
  int64_t bytes = 0;
  for (auto _ : state) {
    FileContext context;
    context.settings = &settings;
    context.document = document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    if (SaveStudio3ds(&context) != 0) state.SkipWithError("the save failed");
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    bytes += int64_t(in.tellg());
  }
  state.SetBytesProcessed(bytes);
  std::remove(path.c_str());
}

void BM_Studio3dsWriteMillionTriangleMesh(benchmark::State& state) {
  Register();
  Document document;
  document.InsertObject(Strip("Big", kBigTriangles, 0.0f), nullptr, nullptr, 0);
  Save(state, &document);
}
BENCHMARK(BM_Studio3dsWriteMillionTriangleMesh)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Studio3dsWriteTenThousandMeshes(benchmark::State& state) {
  Register();
  Document document;
  for (int32_t i = 0; i < kSmallMeshes; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "M%05d", int(i));
    document.InsertObject(Strip(name, 4, float(i)), nullptr, nullptr, 0);
  }
  Save(state, &document);
}
BENCHMARK(BM_Studio3dsWriteTenThousandMeshes)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
