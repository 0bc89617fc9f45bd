// The Boolean engine reads user geometry: two small meshes built from the input,
// with any coordinates (not-a-number and huge ones included), any indices and
// with or without their edges, must give a result or an error code in all four
// modes, never a crash, an overread or a leak.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "geometry/boolean/boolean_engine.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"

namespace {

using namespace vorlan;

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  float Coordinate() {
    // Mostly small whole numbers, so that faces meet and coincide; sometimes raw bits.
    const uint8_t kind = Byte();
    if (kind < 240) return float(int8_t(Byte())) * 4.0f;
    uint32_t bits = 0;
    for (int32_t k = 0; k < 4; ++k) bits = bits << 8 | Byte();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
};

SceneObject* MakeOperand(Reader* in, const char* name) {
  const int32_t points = in->Byte() % 16;
  const int32_t triangles = in->Byte() % 24;
  const int32_t quadrangles = in->Byte() % 8;
  const uint8_t flags = in->Byte();
  PolygonObject* mesh = CreatePolygonObject(name, points, 0, triangles, quadrangles);
  if (!mesh) return nullptr;
  Vector* p = mesh->GetPoints();
  for (int32_t i = 0; i < points; ++i) p[i] = Vector(in->Coordinate(), in->Coordinate(), in->Coordinate());
  // Indices may point past the points or below 0.
  auto index = [&] { return int32_t(in->Byte() % (points + 3)) - 1; };
  Triangle* t = mesh->GetTriangles();
  for (int32_t i = 0; i < triangles; ++i) t[i] = {index(), index(), index()};
  Quadrangle* q = mesh->GetQuadrangles();
  for (int32_t i = 0; i < quadrangles; ++i) q[i] = {index(), index(), index(), index()};
  if (flags & 1) BuildEdges(mesh);
  mesh->SetPosition(float(int8_t(in->Byte())), float(int8_t(in->Byte())), 0.0f);
  mesh->Update();
  return mesh;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterPolygonTypes();
    return true;
  }();
  (void)registered;
  Reader in{data, size};
  Document document;
  SceneObject* a = MakeOperand(&in, "A");
  SceneObject* b = MakeOperand(&in, "B");
  if (a) document.InsertObject(a, nullptr, nullptr, 0);
  if (b) document.InsertObject(b, nullptr, nullptr, 0);
  if (a && b) {
    for (int32_t mode = 0; mode < 4; ++mode) {
      SceneObject* result = nullptr;
      ComputeBoolean(&document, a, b, mode, nullptr, mode & 1, &result);
      if (result) result->Delete(1);
    }
  }
  return 0;
}
