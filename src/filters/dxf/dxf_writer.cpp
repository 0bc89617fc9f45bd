// The DXF writer (hook 1005's Save): an ASCII R12 drawing of every polygon
// object, and of every primitive and generator as its polygon object, in world
// coordinates mapped so that our reader gives the points back: divided by the
// factor and with y and z exchanged. One layer per written object.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "filters/dxf/dxf_geometry.h"
#include "filters/kit/export_meshes.h"
#include "filters/kit/export_names.h"
#include "filters/kit/written_points.h"
#include "scene/documents/tree_levels.h"
#include "filters/scene_formats.h"
#include "platform/math/matrix.h"
#include "platform/os/file_table.h"
#include "platform/os/memory.h"
#include "platform/os/number_text.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/object_type_ids.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// Primitives and generators, written through their polygon objects.
constexpr int32_t kLayerNameLimit = 31;
constexpr int32_t kOutputBytes = 65536;
enum : int32_t { kFormPolyline = 0, kFormSolid = 1, kForm3dFace = 2 };

// An object to write: its mesh (the object itself or a polygon copy we own).
struct WrittenObject {
  SceneObject* source;
  SceneObject* mesh;
  std::string layer;
};

class DxfWriter {
 public:
  DxfWriter(FileHandle file, const DxfSettings& settings, float factor)
      : file_(file), form_(settings.exportForm), factor_(factor) {}
  ~DxfWriter() {
    for (const WrittenObject& o : objects_)
      if (o.mesh != o.source) o.mesh->Delete(1);
  }
  FileResult Write(Document* document);

 private:
  void Collect(SceneObject* first);
  void NameLayers();
  void Pair(int32_t code, const char* value);
  void PairLong(int32_t code, int32_t value);
  void PairReal(int32_t code, float value);
  void Point(int32_t code, const Vector& p);
  void Flush();
  void WriteTables();
  void WriteMesh(const WrittenObject& object, const char* layer);
  void WriteFace(const char* layer, const Vector* q, int32_t corners);
  void WriteSolid(const char* layer, const Vector* q, int32_t corners);

  FileHandle file_;
  int32_t form_;
  float factor_;
  FileResult error_ = FILE_RESULT_OK;
  std::vector<WrittenObject> objects_;
  std::vector<char> output_;
};

// R12 layer names take letters, digits, '$', '-' and '_'.
void LayerName(SceneObject* object, char* out) {
  const char* name = GetExportName(object);
  std::strncpy(out, name && *name ? name : "0", kLayerNameLimit);
  out[kLayerNameLimit] = 0;
  for (char* c = out; *c; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '$' || u == '-' ||
          u == '_'))
      *c = '_';
  }
}

std::string UpperCase(const char* text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

float Dot(const Vector& a, const Vector& b) {
  return float(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z);
}

void DxfWriter::Flush() {
  if (error_ == FILE_RESULT_OK && !output_.empty() &&
      FileWrite(file_, output_.data(), int32_t(output_.size())) != int32_t(output_.size()))
    error_ = FILE_RESULT_WRITE;
  output_.clear();
}

void DxfWriter::Pair(int32_t code, const char* value) {
  char number[16];
  LongToText(code, number, 3);
  for (const char* text : {static_cast<const char*>(number), "\n", value, "\n"}) output_.insert(output_.end(), text, text + std::strlen(text));
  if (int32_t(output_.size()) >= kOutputBytes) Flush();
}

void DxfWriter::PairLong(int32_t code, int32_t value) {
  char text[16];
  LongToText(value, text, 6);
  Pair(code, text);
}

// Every float with the digits that read back to it, so that a drawing read
// and written again is the same drawing.
void DxfWriter::PairReal(int32_t code, float value) {
  char text[kShortestRealText];
  ShortestRealText(value, text);
  Pair(code, text);
}

void DxfWriter::Point(int32_t code, const Vector& p) {
  PairReal(code, p.x);
  PairReal(code + 10, p.y);
  PairReal(code + 20, p.z);
}

void DxfWriter::Collect(SceneObject* first) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    SceneObject* mesh = nullptr;
    const int32_t type = object->GetType();
    if (type == OBJECT_POLYGON) {
      mesh = object;
    } else {
      if (IsMeshSourceType(type)) mesh = object->MakePolygonObject(object, 0, nullptr);
    }
    if (mesh && mesh->GetTriangleCount() + mesh->GetQuadrangleCount() > 0) {
      objects_.push_back({object, mesh, {}});
    } else if (mesh && mesh != object) {
      mesh->Delete(1);
    }
    Collect(object->GetDown());
  }
}

// Layer names ignore case, and the mapping to R12's characters can make two
// export names one: a layer taken already gets "_" and a number that no other
// object's own layer name holds, so a name that was unique stays as it was.
void DxfWriter::NameLayers() {
  std::unordered_set<std::string> taken, own;
  char layer[kLayerNameLimit + 1];
  for (WrittenObject& o : objects_) {
    LayerName(o.source, layer);
    own.insert(UpperCase(layer));
  }
  for (WrittenObject& o : objects_) {
    LayerName(o.source, layer);
    const size_t length = std::strlen(layer);
    // The object's own name clashes only with layers taken; a numbered one
    // also with every object's own name.
    auto clashes = [&](int32_t number) {
      const std::string upper = UpperCase(layer);
      return taken.count(upper) > 0 || (number > 1 && own.count(upper) > 0);
    };
    for (int32_t number = 1; clashes(number); ++number) {
      char suffix[16] = "_";
      StrAppendNumber4(suffix, number);
      layer[std::min(length, size_t(kLayerNameLimit) - std::strlen(suffix))] = 0;
      std::strcat(layer, suffix);
    }
    taken.insert(UpperCase(layer));
    o.layer = layer;
  }
}

void DxfWriter::WriteTables() {
  Pair(0, "SECTION");
  Pair(2, "TABLES");
  Pair(0, "TABLE");
  Pair(2, "LAYER");
  PairLong(70, int32_t(objects_.size()));
  for (const WrittenObject& o : objects_) {
    Pair(0, "LAYER");
    Pair(2, o.layer.c_str());
    PairLong(70, 0);
    PairLong(62, 7);
    Pair(6, "CONTINUOUS");
  }
  Pair(0, "ENDTAB");
  Pair(0, "ENDSEC");
}

// A face in drawing coordinates as a closed 3D polyline or a 3DFACE.
void DxfWriter::WriteFace(const char* layer, const Vector* q, int32_t corners) {
  if (form_ == kForm3dFace) {
    Pair(0, "3DFACE");
    Pair(8, layer);
    for (int32_t i = 0; i < 4; ++i) Point(10 + i, q[std::min(i, corners - 1)]);
    return;
  }
  Pair(0, "POLYLINE");
  Pair(8, layer);
  PairLong(66, 1);
  Point(10, Vector());
  PairLong(70, 9);
  for (int32_t i = 0; i < corners; ++i) {
    Pair(0, "VERTEX");
    Pair(8, layer);
    Point(10, q[i]);
    PairLong(70, 32);
  }
  Pair(0, "SEQEND");
  Pair(8, layer);
}

// A SOLID lies in its own plane: corners in the coordinates of the plane's
// arbitrary axes, the third and fourth crossed as the format stores them.
void DxfWriter::WriteSolid(const char* layer, const Vector* q, int32_t corners) {
  Vector n, a, b;
  VectorCross(n, DxfSub(q[1], q[0]), DxfSub(q[corners - 1], q[0]));
  if (corners == 4) {
    // The diagonals give the normal of a quadrangle whatever its shape.
    VectorCross(n, DxfSub(q[2], q[0]), DxfSub(q[3], q[1]));
    Vector unit;
    Vector::Normalized(unit, n);
    const float size = Vector::Length(DxfSub(q[2], q[0])) + Vector::Length(DxfSub(q[3], q[1]));
    if (std::fabs(VectorDot(DxfSub(q[1], q[0]), unit)) > 1e-5f * size ||
        std::fabs(VectorDot(DxfSub(q[3], q[0]), unit)) > 1e-5f * size) {
      const Vector first[3] = {q[0], q[1], q[2]}, second[3] = {q[0], q[2], q[3]};
      WriteSolid(layer, first, 3);
      WriteSolid(layer, second, 3);
      return;
    }
  } else {
    VectorCross(n, DxfSub(q[1], q[0]), DxfSub(q[2], q[0]));
  }
  DxfArbitraryAxes(&a, &b, &n);
  const int32_t order[4] = {0, 1, corners == 4 ? 3 : 2, 2};
  Pair(0, "SOLID");
  Pair(8, layer);
  for (int32_t i = 0; i < 4; ++i) {
    const Vector& p = q[order[i]];
    Point(10 + i, Vector(Dot(p, a), Dot(p, b), Dot(p, n)));
  }
  Point(210, n);
}

void DxfWriter::WriteMesh(const WrittenObject& object, const char* layer) {
  Matrix global;
  object.source->GetGlobalMatrix(global);
  const Vector* points = object.mesh->GetPoints();
  const int32_t count = object.mesh->GetPointCount();
  auto corner = [&](int32_t index) {
    Vector p;
    Vector::MulMatrixTo(p, points[std::clamp(index, 0, count - 1)], global);
    // Divided, as the reader multiplies: a float over the factor and back
    // is the same float.
    p = Vector(p.x / factor_, p.y / factor_, p.z / factor_);
    SwapYZ(&p);
    return p;
  };
  const Triangle* t = object.mesh->GetTriangles();
  const Quadrangle* quads = object.mesh->GetQuadrangles();
  for (int32_t i = 0; i < object.mesh->GetTriangleCount() && error_ == FILE_RESULT_OK; ++i) {
    const Vector q[3] = {corner(t[i].a), corner(t[i].b), corner(t[i].c)};
    form_ == kFormSolid ? WriteSolid(layer, q, 3) : WriteFace(layer, q, 3);
  }
  for (int32_t i = 0; i < object.mesh->GetQuadrangleCount() && error_ == FILE_RESULT_OK; ++i) {
    const Quadrangle& f = quads[i];
    const Vector q[4] = {corner(f.a), corner(f.b), corner(f.c), corner(f.d)};
    form_ == kFormSolid ? WriteSolid(layer, q, 4) : WriteFace(layer, q, 4);
  }
}

FileResult DxfWriter::Write(Document* document) {
  int32_t count = 0;
  if (!MakeUniqueNames(document, kLayerNameLimit, &count)) {
    RemoveExportNames(document);
    return FILE_RESULT_MEMORY;
  }
  try {
    Collect(document->GetFirstObject());
    NameLayers();
  } catch (const std::bad_alloc&) {
    RemoveExportNames(document);
    return FILE_RESULT_MEMORY;
  }
  Pair(0, "SECTION");
  Pair(2, "HEADER");
  Pair(9, "$ACADVER");
  Pair(1, "AC1009");
  Pair(0, "ENDSEC");
  WriteTables();
  Pair(0, "SECTION");
  Pair(2, "ENTITIES");
  for (const WrittenObject& o : objects_) WriteMesh(o, o.layer.c_str());
  Pair(0, "ENDSEC");
  Pair(0, "EOF");
  Flush();
  RemoveExportNames(document);
  return error_;
}

}  // namespace

FileResult SaveDxf(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  if (IsNestedTooDeepToWrite(context->document)) return FILE_RESULT_STRUCTURE;
  const FileHandle file = FileOpen(context->path, FILE_WRITE, context->mode);
  if (!file) return FILE_RESULT_OPEN;
  const FilterSettings* all = ContextFilterSettings(context);
  const DxfSettings settings = all ? all->dxf : DxfSettings();
  FileResult result = FILE_RESULT_MEMORY;
  {
    DxfWriter writer(file, settings, GetDxfOptions(all).factor);
    result = writer.Write(context->document);
  }
  // A failed save leaves the previous file as it was.
  if (result != FILE_RESULT_OK) {
    FileDiscard(file);
    return result;
  }
  return FileClose(file) ? FILE_RESULT_OK : FILE_RESULT_WRITE;
}

}  // namespace vorlan
