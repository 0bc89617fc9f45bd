/*
 * Reads an Imagine file chunk by chunk and rebuilds its objects as scene objects under a temporary
 * root, which enters the document at the end. An object's sub-chunks are first gathered in an
 * ObjectDescription, with nested objects read by recursion; shape, placement, material and lamp
 * are then built from it in that order. The ImagineReader carries the shared state: position
 * follows the file offset, and result keeps the first error. Once result is set, the read and skip
 * helpers refuse further work, so the loops end and the partly built tree is deleted.
 */
#include "filters/imagine/imagine_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "filters/kit/import_cleanup.h"
#include "filters/kit/progress_percent.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/object_centering.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "objects/light_object.h"
#include "objects/sphere_object.h"
#include "platform/gui/dialog_window.h"
#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "platform/os/file_system.h"
#include "platform/os/memory.h"
#include "platform/os/path.h"
#include "platform/os/platform_text.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/object_matrices.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {

namespace {

constexpr int32_t kPointsTag = 7550;
constexpr int32_t kEdgesTag = 7551;
constexpr int32_t kFacesTag = 7552;
constexpr int32_t kUntitledString = 6288;
constexpr int32_t kFloorString = 6024;
constexpr int32_t kSkyString = 6025;
constexpr int32_t kLightString = 6144;
constexpr int32_t kPlatformKind = 5;
constexpr int32_t kNameBytes = 18;
constexpr int32_t kMapBytes = 64;  // a counted name keeps 63 characters
// Limits the recursion of nested objects, since each level puts a whole ObjectDescription on the
// stack.
constexpr int32_t kMaxDepth = 256;
constexpr float kSmoothingAngle = 1.5620697f;  // 89.5 degrees
constexpr int32_t kFitAllPanes = 1;
constexpr int32_t kShapeNone = -1;
// The chunk of specularity and hardness.
constexpr char kSpecularityChunk[5] = {'S', 'P', 'E', 'C', 0};

// Packs four characters with the first in the highest byte, the same order GetBE32 gives, so both
// can be compared: "FORM" is 0x464F524D. Being constexpr, it can serve as a case label.
constexpr uint32_t Id(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
         uint32_t(uint8_t(text[3]));
}

uint32_t GetBE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The first error wins; errors that follow from it do not replace it.
void SetError(ImagineReader* r, FileResult code) {
  if (r->result == FILE_RESULT_OK) r->result = code;
}

// Every read counts its bytes; a short one is a read error.
bool ReadBytes(ImagineReader* r, void* out, int32_t count) {
  if (r->result != FILE_RESULT_OK) return false;
  if (count <= 0) return true;
  // The request is compared with the bytes left rather than added to position, so a large count
  // cannot overflow the sum.
  if (count > r->size - r->position || FileRead(r->file, out, count) != count || FileGetError(r->file)) {
    SetError(r, FILE_RESULT_READ);
    return false;
  }
  r->position += count;
  return true;
}

bool Skip(ImagineReader* r, int32_t count) {
  if (r->result != FILE_RESULT_OK) return false;
  // The seek goes to an offset computed from position, so position must match the real file
  // offset. That is why each successful read or skip advances it.
  if (count < 0 || count > r->size - r->position || FileSeek(r->file, r->position + count, 0) < 0) {
    SetError(r, FILE_RESULT_READ);
    return false;
  }
  r->position += count;
  return true;
}

// The rest of a chunk, counted in 64 bits: lengths come from the file.
bool SkipRest(ImagineReader* r, int64_t bytes) {
  // A negative rest means the chunk declared fewer bytes than were already taken from it. Both
  // limits are tested before the value is narrowed to 32 bits.
  if (bytes < 0 || bytes > int64_t(r->size) - r->position) {
    SetError(r, FILE_RESULT_READ);
    return false;
  }
  return Skip(r, int32_t(bytes));
}

// The result lies between 0 and 65535, so callers that use it as an index or a count need to test
// the upper bound alone.
bool ReadWord(ImagineReader* r, int32_t* out) {
  uint8_t b[2];
  if (!ReadBytes(r, b, 2)) return false;
  *out = int32_t(b[0]) << 8 | b[1];
  return true;
}

bool ReadLong(ImagineReader* r, int32_t* out) {
  uint8_t b[4];
  if (!ReadBytes(r, b, 4)) return false;
  *out = int32_t(GetBE32(b));
  return true;
}

// The length is the one stored in the file and leaves out the pad byte; whoever skips the chunk
// has to add it.
bool ReadChunkHeader(ImagineReader* r, uint32_t* id, uint32_t* length) {
  uint8_t b[8];
  if (!ReadBytes(r, b, 8)) return false;
  *id = GetBE32(b);
  *length = GetBE32(b + 4);
  return true;
}

// Unknown chunks are skipped with their pad byte.
bool SkipChunk(ImagineReader* r, uint32_t length) {
  // Summed in 64 bits so that the largest odd length does not wrap to 0. A length of 5 skips 6
  // bytes.
  const int64_t padded = int64_t(length) + (length & 1);
  if (padded > r->size - r->position) {
    SetError(r, FILE_RESULT_READ);
    return false;
  }
  return Skip(r, int32_t(padded));
}

void ReportProgress(ImagineReader* r) {
  if (r->progress && r->size > 0) ShowProgressPercent(r->progress, float(r->position), float(r->size));
}

// A length byte and that many characters; the first 63 are kept, and an even
// length is followed by a pad byte.
bool ReadCountedName(ImagineReader* r, char* out) {
  uint8_t length = 0;
  if (!ReadBytes(r, &length, 1)) return false;
  const int32_t kept = std::min<int32_t>(length, kMapBytes - 1);
  if (!ReadBytes(r, out, kept)) return false;
  out[kept] = 0;
  // A length byte of 70 stores 63 characters, then skips the other 7 and one pad byte: 72 bytes in
  // all. An empty name takes 2 bytes.
  return Skip(r, length - kept + ((length & 1) == 0 ? 1 : 0));
}

// One map with its frame, in raw fixed-point values. The low two bits of wrap choose the
// projection in ProjectBrush.
struct Brush {
  bool present = false;
  int32_t wrap = 0;
  FixedTriple position, x, y, z, size;
  char name[kMapBytes] = {};
};

// Gathers what the sub-chunks say about one object; the initial values stand for chunks that do
// not occur. It owns the three arrays and the child list, so it must not be copied.
struct ObjectDescription {
  char name[kNameBytes + 1] = {};
  int32_t shape = kShapeNone;
  int32_t lamp = 0;
  FixedTriple position;
  // Unit axes in 16.16 fixed point, where 65536 is 1.0.
  FixedTriple axes[3] = {{65536, 0, 0}, {0, 65536, 0}, {0, 0, 65536}};
  FixedTriple size;
  bool hasSize = false;
  uint8_t color[3] = {240, 240, 240};
  uint8_t reflection[3] = {};
  uint8_t transparency[3] = {};
  uint8_t refraction[2] = {};
  int32_t specular = 0;
  uint8_t properties[6] = {};
  int32_t bright = 0;
  Vector intensity{300.0f, 300.0f, 300.0f};
  bool hasTexture = false;
  char texture[kMapBytes] = {};
  Brush brushes[4];
  FixedTriple* points = nullptr;
  // -1 means the chunk was not seen, which differs from a list of 0 entries. BuildPolygons uses
  // the geometry only when all three counts are at least 0.
  int32_t pointCount = -1;
  int32_t* edges = nullptr;  // pairs
  int32_t edgeCount = -1;
  int32_t* faces = nullptr;  // triples of edge indices
  int32_t faceCount = -1;
  SceneObject* firstChild = nullptr;

  ~ObjectDescription() {
    MemFree(points);
    MemFree(edges);
    MemFree(faces);
    if (firstChild) {
      // Children not handed to an object go with it.
      while (SceneObject* next = static_cast<SceneObject*>(firstChild->GetNext())) {
        next->Unlink();
        next->Delete(1);
      }
      firstChild->Delete(1);
    }
  }
};

bool ReadTriple(ImagineReader* r, FixedTriple* t) {
  return ReadFixedVector(t, r) == 1;
}

// The first of the four bytes is dropped and the other three are the colour.
bool ReadColorBytes(ImagineReader* r, uint8_t* out) {
  uint8_t b[4];
  if (!ReadBytes(r, b, 4)) return false;
  std::memcpy(out, b + 1, 3);
  return true;
}

// Word count, then the first entry; the rest of the chunk is skipped.
bool ReadColorList(ImagineReader* r, uint32_t length, uint8_t* out) {
  // Five bytes are the word count and one three-byte colour. The count is read just to move past
  // it. With a length of 302, 297 bytes are left to skip.
  if (length < 5) {
    SetError(r, FILE_RESULT_STRUCTURE);
    return false;
  }
  int32_t count = 0;
  if (!ReadWord(r, &count) || !ReadBytes(r, out, 3)) return false;
  return SkipRest(r, int64_t(length) - 5 + (length & 1));
}

// Each count must fit its chunk: a larger one would take the next chunks' bytes.
bool ReadCounted(ImagineReader* r, uint32_t length, int32_t itemBytes, int32_t values, int32_t tag, int32_t** out,
                 int32_t* count, bool fixed) {
  int32_t n = 0;
  if (!ReadWord(r, &n)) return false;
  // itemBytes is an item's size in the file, while values is its number of int32 entries in
  // memory. An edge takes 4 bytes in the file but 8 in memory, because each word is widened.
  if (length < 2 || int64_t(n) * itemBytes > int64_t(length) - 2) {
    SetError(r, FILE_RESULT_STRUCTURE);
    return false;
  }
  // A repeated chunk replaces the earlier list, which would leak without this.
  MemFree(*out);
  *out = static_cast<int32_t*>(MemAlloc(std::max(1, n * values) * 4, tag));
  // At least one entry is requested even for an empty list, so null here can be treated as a lack
  // of memory.
  if (!*out) {
    SetError(r, FILE_RESULT_MEMORY);
    return false;
  }
  for (int32_t i = 0; i < n * values; ++i) {
    if (fixed) {
      if (!ReadLong(r, &(*out)[i])) return false;
    } else if (!ReadWord(r, &(*out)[i])) {
      return false;
    }
  }
  *count = n;
  // The rest is what the chunk holds beyond its items. For 100 points and a length of 1202, it is
  // 1202 - 2 - 1200 = 0.
  return SkipRest(r, int64_t(length) - 2 - int64_t(n) * itemBytes + (length & 1));
}

// Keeps just the map's name. The five triples are read to move past them: with skipped at 98, the
// name starts 2 + 60 + 98 = 160 bytes into the chunk.
bool ReadTexture(ImagineReader* r, ObjectDescription* d, int32_t skipped) {
  FixedTriple unused;
  if (!Skip(r, 2)) return false;
  for (int32_t i = 0; i < 5; ++i) {
    if (!ReadTriple(r, &unused)) return false;
  }
  if (!Skip(r, skipped) || !ReadCountedName(r, d->texture)) return false;
  d->hasTexture = true;
  return true;
}

bool ReadBrush(ImagineReader* r, ObjectDescription* d, int32_t skipped) {
  Brush brush;
  int32_t kind = 0;
  if (!ReadWord(r, &kind) || !ReadWord(r, &brush.wrap)) return false;
  if (!ReadTriple(r, &brush.position) || !ReadTriple(r, &brush.x) || !ReadTriple(r, &brush.y) ||
      !ReadTriple(r, &brush.z) || !ReadTriple(r, &brush.size)) {
    return false;
  }
  if (!Skip(r, skipped) || !ReadCountedName(r, brush.name)) return false;
  brush.present = true;
  // The kind is the slot number: 0 colour, 1 reflection, 2 transparency, 3 bump. A brush of
  // another kind is still read in full, so that the next chunk header is found, and then dropped.
  // A later brush of the same kind replaces the earlier one.
  if (kind >= 0 && kind <= 3) d->brushes[kind] = brush;
  return true;
}

// Works from d->lamp, so the shape chunk must have been read before this one.
void ApplyPropertyBytes(ObjectDescription* d, const uint8_t* q) {
  d->properties[3] = q[6] == 0 ? 1 : 0;
  const int32_t low = d->lamp & 0x7FFF;
  // The lower 15 bits are taken in groups of eight, of which the upper four set the property:
  // values 1 to 4 give 0, and 5 to 8 give 1. The test for 0 keeps low - 1 from going negative.
  d->properties[2] = low == 0 ? 0 : (((low - 1) % 8) >= 4 ? 1 : 0);
  d->bright = (d->lamp & 0x8000) ? 1 : 0;
}

// Reads the sub-chunks up to "TOBJ" or the end; false on an error.
bool ReadDescription(ImagineReader* r, ObjectDescription* d) {
  while (r->result == FILE_RESULT_OK && r->position < r->size) {
    uint32_t id = 0, length = 0;
    if (!ReadChunkHeader(r, &id, &length)) return false;
    // Cases with a fixed layout take exactly their known bytes and do not look at length; the
    // counted lists and the default case use it to find the next chunk.
    switch (id) {
      case Id("TOBJ"):
        return SkipChunk(r, length);
      case Id("NAME"): {
        char raw[kNameBytes];
        if (!ReadBytes(r, raw, kNameBytes)) return false;
        std::memcpy(d->name, raw, kNameBytes);
        // The field has 18 raw bytes and need not contain a zero, so the terminator is added
        // behind them.
        d->name[kNameBytes] = 0;
        break;
      }
      case Id("SHAP"):
      case Id("SHP2"):
        if (!ReadWord(r, &d->shape) || !ReadWord(r, &d->lamp)) return false;
        break;
      case Id("POSI"):
        if (!ReadTriple(r, &d->position)) return false;
        break;
      case Id("AXIS"):
        for (FixedTriple& axis : d->axes) {
          if (!ReadTriple(r, &axis)) return false;
        }
        break;
      case Id("SIZE"):
        if (!ReadTriple(r, &d->size)) return false;
        d->hasSize = true;
        break;
      case Id("PNTS"):
        // The triples are filled as a plain run of int32 values, so FixedTriple must stay exactly
        // three int32 members in the order x, y, z.
        if (!ReadCounted(r, length, 12, 3, kPointsTag, reinterpret_cast<int32_t**>(&d->points), &d->pointCount,
                         true)) {
          return false;
        }
        break;
      case Id("EDGE"):
        if (!ReadCounted(r, length, 4, 2, kEdgesTag, &d->edges, &d->edgeCount, false)) return false;
        break;
      case Id("FACE"):
        if (!ReadCounted(r, length, 6, 3, kFacesTag, &d->faces, &d->faceCount, false)) return false;
        break;
      case Id("COLR"):
        if (!ReadColorBytes(r, d->color)) return false;
        break;
      case Id("REFL"):
        if (!ReadColorBytes(r, d->reflection)) return false;
        break;
      case Id("TRAN"):
        if (!ReadColorBytes(r, d->transparency)) return false;
        break;
      case Id("CLST"):
        if (!ReadColorList(r, length, d->color)) return false;
        break;
      case Id("RLST"):
        if (!ReadColorList(r, length, d->reflection)) return false;
        break;
      case Id("TLST"):
        if (!ReadColorList(r, length, d->transparency)) return false;
        break;
      case Id("MTTR"):
        if (!ReadBytes(r, d->refraction, 2)) return false;
        break;
      case Id(kSpecularityChunk): {
        uint8_t b[2];
        if (!ReadBytes(r, b, 2)) return false;
        // The first byte switches the highlight on and the second gives its value: 1 and 20 store
        // 60, which MakeImagineMaterial turns into a width of (1.01 - 0.60) * 0.3 = 0.123.
        d->specular = b[0] != 0 ? 3 * b[1] : 0;
        break;
      }
      case Id("SPC1"): {
        uint8_t b[4];
        if (!ReadBytes(r, b, 4)) return false;
        // Averages and scales the three bytes with integer division. Three times 255 gives 5355 /
        // 18 = 297 and then 99, the largest value possible here, which keeps the highlight's width
        // above 0.
        d->specular = ((7 * (b[1] + b[2] + b[3])) / 18) / 3;
        break;
      }
      case Id("SURF"):
        if (!Skip(r, 6)) return false;
        break;
      case Id("PRP0"):
        if (!ReadBytes(r, d->properties, 6)) return false;
        d->bright = d->properties[2] != 0 ? 1 : 0;
        break;
      case Id("PRP1"): {
        uint8_t q[8];
        if (!ReadBytes(r, q, 8)) return false;
        ApplyPropertyBytes(d, q);
        break;
      }
      case Id("INTS"): {
        int32_t v = 0;
        if (!ReadLong(r, &v)) return false;
        d->intensity = Vector(float(v), float(v), float(v));
        break;
      }
      case Id("INT1"): {
        FixedTriple v;
        if (!ReadTriple(r, &v)) return false;
        // The values stay raw here; AddLamp scales them. The members are colour parts and not
        // coordinates, so y and z are not exchanged as FixedToVector would do.
        d->intensity = Vector(float(v.x), float(v.y), float(v.z));
        break;
      }
      case Id("TXT2"):
      case Id("TXT3"):
        if (!ReadTexture(r, d, id == Id("TXT2") ? 98 : 116)) return false;
        break;
      case Id("BRS3"):
      case Id("BRS4"):
        if (!ReadBrush(r, d, id == Id("BRS3") ? 22 : 40)) return false;
        break;
      case Id("DESC"): {
        SceneObject* child = ReadImagineObject(r);
        // A null child alone is no error: a shape without a counterpart here also gives null, and
        // reading goes on behind it.
        if (r->result != FILE_RESULT_OK) return false;
        if (!child) break;
        if (!d->firstChild) d->firstChild = child;
        else child->InsertAfter(d->firstChild);
        break;
      }
      // A container: just its header is consumed, and its chunks are handled by this same loop.
      case Id("OBJ "):
        break;
      default:
        if (!SkipChunk(r, length)) return false;
        break;
    }
  }
  // Reaching the end of the file without a closing chunk also counts as a complete description.
  return r->result == FILE_RESULT_OK;
}

Vector Normalized(const Vector& v) {
  Vector out;
  return Vector::Normalized(out, v);
}

// Shape 2: triangles from the first two edges of each face. Faces are made
// only when edges exist, and edges only when points exist.
SceneObject* BuildPolygons(ImagineReader* r, ObjectDescription* d) {
  // If one of the three lists is missing, the object is made empty rather than refused.
  const bool complete = d->pointCount >= 0 && d->edgeCount >= 0 && d->faceCount >= 0;
  const int32_t n = complete ? d->pointCount : 0;
  const int32_t e = n > 0 ? d->edgeCount : 0;
  const int32_t f = e > 0 ? d->faceCount : 0;
  SceneObject* object = CreatePolygonObject(d->name, n, e, f, 0);
  if (!object) return nullptr;
  Vector* points = object->GetPoints();
  for (int32_t i = 0; i < n; ++i) {
    const FixedTriple& p = d->points[i];
    FixedToVector(points[i], r, p);
  }
  Edge* edges = object->GetEdges();
  for (int32_t i = 0; i < e; ++i) {
    // Words cannot be negative, so limiting them to the last point is enough; edges exist only
    // when n > 0, so n - 1 is a valid index. The ends are then sorted so that a <= b.
    int32_t a = std::min(d->edges[2 * i], n - 1), b = std::min(d->edges[2 * i + 1], n - 1);
    if (a > b) std::swap(a, b);
    edges[i] = Edge{a, b};
  }
  Triangle* triangles = object->GetTriangles();
  for (int32_t i = 0; i < f; ++i) {
    int32_t first = d->faces[3 * i], second = d->faces[3 * i + 1];
    // Faces exist only when there are edges, so edge 0 is a valid replacement for an index out of
    // range.
    if (first >= e) first = 0;
    if (second >= e) second = 0;
    const Edge& one = edges[first];
    const Edge& two = edges[second];
    // The third corner is the end of the second edge that the first does not have. Edges {0,1} and
    // {1,2} share point 1 and give triangle 0, 1, 2; {1,2} and {0,1} give 1, 2, 0.
    const int32_t third = (two.a == one.a || two.a == one.b) ? two.b : two.a;
    triangles[i] = Triangle{one.a, one.b, third};
  }
  object->Update();
  // Edge ends were sorted by index, so the corner order says nothing about which side is the
  // front. The normals are aligned once the triangles are in place.
  AlignPolygonNormals(object, 0);
  return object;
}

// Shapes 1 and 4: the quadrangle spans the object's x and y axes by its sizes.
SceneObject* BuildPlane(ImagineReader* r, ObjectDescription* d) {
  SceneObject* object = CreatePolygonObject(d->name, 4, 4, 0, 1);
  if (!object) return nullptr;
  Vector a, xAxis, yAxis, size;
  FixedToVector(a, r, d->position);
  FixedToVector(xAxis, r, d->axes[0]);
  FixedToVector(yAxis, r, d->axes[1]);
  xAxis = Normalized(xAxis);
  yAxis = Normalized(yAxis);
  if (d->hasSize) FixedToVector(size, r, d->size);
  else size = Vector(32.0f, 32.0f, 32.0f);
  Vector b, c, dPoint, step;
  VectorAdd(b, a, VectorMulReal(step, xAxis, size.x));
  // size.z belongs to the file's y axis, because FixedToVector exchanges y and z.
  VectorAdd(c, a, VectorMulReal(step, yAxis, size.z));
  // The corner opposite a is b + c - a. With a at the origin, b at (32,0,0) and c at (0,0,32), it
  // is (32,0,32).
  VectorAdd(dPoint, b, c);
  VectorSub(dPoint, dPoint, a);
  Vector* p = object->GetPoints();
  p[0] = a;
  p[1] = b;
  p[2] = c;
  p[3] = dPoint;
  Edge* edges = object->GetEdges();
  edges[0] = Edge{0, 1};
  edges[1] = Edge{3, 2};
  edges[2] = Edge{1, 3};
  edges[3] = Edge{2, 0};
  // The corners are listed around the outline. Point 3 lies opposite point 0, so the order 0, 1,
  // 2, 3 would cross itself.
  object->GetQuadrangles()[0] = Quadrangle{0, 1, 3, 2};
  object->Update();
  return object;
}

// Null stands both for a shape that is not supported and for a failed allocation;
// ReadImagineObject tells them apart by the shape number.
SceneObject* BuildShape(ImagineReader* r, ObjectDescription* d) {
  switch (d->shape) {
    case 0: {
      SceneObject* sphere = AllocObject(OBJECT_SPHERE);
      if (!sphere) return nullptr;
      sphere->SetName(d->name);
      Vector size;
      if (d->hasSize) FixedToVector(size, r, d->size);
      else size = Vector(32.0f, 32.0f, 32.0f);
      // The radius comes from the x size alone.
      static_cast<SphereData*>(sphere->GetData())->radius = size.x;
      return sphere;
    }
    case 1:
    case 4:
      return BuildPlane(r, d);
    case 2:
      return BuildPolygons(r, d);
    case 5: {
      SceneObject* floor = AllocObject(OBJECT_FLOOR);
      // A floor takes its name from the resources instead of the file and gets its position here,
      // since PlaceObject is not called for it.
      if (!floor) return nullptr;
      char name[kResStringSize];
      LoadResString(kFloorString, name);
      floor->SetName(name);
      Vector position;
      FixedToVector(position, r, d->position);
      floor->SetPosition(position.x, position.y, position.z);
      return floor;
    }
    default:
      return nullptr;
  }
}

void PlaceObject(ImagineReader* r, ObjectDescription* d, SceneObject* object) {
  Vector axis[3];
  for (int32_t i = 0; i < 3; ++i) {
    FixedToVector(axis[i], r, d->axes[i]);
    axis[i] = Normalized(axis[i]);
  }
  const bool plane = d->shape == 1 || d->shape == 4;
  const Vector& first = axis[0];
  // File axes y and z trade places like the coordinates do. Unit file axes of an ordinary object
  // therefore become the unit frame and give no rotation.
  const Vector second = plane ? axis[1] : axis[2];
  Vector third = plane ? axis[2] : axis[1];
  // A plane keeps its file axes in their order, which is a mirrored frame after the exchange of y
  // and z. Reversing the third axis makes it a proper rotation again.
  if (plane) third = Vector(-third.x, -third.y, -third.z);
  Vector hpb;
  AxesToHpb(hpb, first.x, first.y, first.z, second.x, second.y, second.z, third.x, third.y, third.z);
  object->SetRotation(hpb.x, hpb.y, hpb.z);
  Vector position;
  FixedToVector(position, r, d->position);
  object->SetPosition(position.x, position.y, position.z);
  // Property 3 switches smoothing off, so 0 means on. Only polygon shapes have it set, and a
  // refusal is treated as a lack of memory.
  if (d->shape == 2 && !object->SetSmoothing(d->properties[3] == 0 ? 1 : 0, kSmoothingAngle)) {
    SetError(r, FILE_RESULT_MEMORY);
  }
}

// The brush's frame as the texture tag's projection.
void ProjectBrush(ImagineReader* r, SceneObject* object, const Brush& brush, TextureTagData* data) {
  const int32_t w = brush.wrap & 3;
  Vector p, x, y, z;
  FixedToVector(p, r, brush.position);
  FixedToVector(x, r, brush.x);
  FixedToVector(y, r, brush.y);
  FixedToVector(z, r, brush.z);
  // Measured before the axes are scaled below, since the round projections use it as a common
  // scale.
  const float longest = std::max({Vector::Length(x), Vector::Length(y), Vector::Length(z)});
  if (w == 0) {
    data->projection = PROJECTION_FLAT;
    data->off_x = 0.0f;
    ScaleAxisByHalfSize(r, &x, brush.size.x);
    ScaleAxisByHalfSize(r, &z, brush.size.z);
    // Moves the position by half the width and half the height, from the brush's corner to the
    // middle of the flat map.
    p.Add(x);
    p.Add(z);
  } else if (w == 3) {
    data->projection = PROJECTION_SPHERICAL;
    data->off_x = 0.75f;
    x.Scale(longest);
    y.Scale(longest);
    z.Scale(longest);
  } else {
    data->projection = PROJECTION_CYLINDRICAL;
    data->off_x = 0.75f;
    if (w == 1) {
      // Wrap 1 runs around x where wrap 2 runs around z. Exchanging the two axes lets both use the
      // code below, and reversing y undoes the mirroring which that exchange causes.
      const Vector oldX = x;
      x = z;
      y = Vector(-y.x, -y.y, -y.z);
      z = oldX;
    }
    ScaleAxisByHalfSize(r, &z, brush.size.z);
    p.Add(z);
    x.Scale(longest);
    y.Scale(longest);
  }
  // The axes follow the exchange of y and z that FixedToVector made in their coordinates.
  std::swap(y, z);
  Matrix world;
  // The object must already be placed. It has no parent yet, so this matrix holds just its own
  // placement.
  object->GetGlobalMatrix(world);
  Vector position;
  MatrixMulVector(position, world, p);
  data->position = position;
  data->size = Vector(Vector::Length(x), Vector::Length(y), Vector::Length(z));
  // The same matrix without its offset, because directions must be turned but not moved.
  Matrix turn(Vector(), world.v1, world.v2, world.v3);
  Vector tx, ty, tz, hpb;
  MatrixMulVector(tx, turn, x);
  MatrixMulVector(ty, turn, y);
  MatrixMulVector(tz, turn, z);
  AxesToHpb(hpb, tx.x, tx.y, tx.z, ty.x, ty.y, ty.z, tz.x, tz.y, tz.z);
  data->SetRotation(hpb.x, hpb.y, hpb.z);
}

// Joins the texture and brush maps into one material and ties it to the object. It needs the
// object's final placement, as ProjectBrush reads its matrix.
void AddMaterial(ImagineReader* r, ObjectDescription* d, SceneObject* object) {
  const char* maps[4] = {nullptr, nullptr, nullptr, nullptr};  // colour, reflection, transparency, bump
  if (d->hasTexture) maps[0] = d->texture;
  for (int32_t slot = 0; slot < 4; ++slot) {
    // A brush replaces the texture's name in its slot, so a colour brush takes precedence over a
    // texture.
    if (d->brushes[slot].present) maps[slot] = d->brushes[slot].name;
  }
  TextureTagData* tag = nullptr;
  const Brush* first = nullptr;
  // The tag has one projection for the whole material, so the first brush found in the order
  // colour, transparency, reflection, bump decides it, and the other maps share it.
  for (const int32_t slot : {0, 2, 1, 3}) {
    if (d->brushes[slot].present && !first) first = &d->brushes[slot];
  }
  if (first && d->shape != 5) {
    tag = object->AddTextureTag();
    if (!tag) {
      SetError(r, FILE_RESULT_MEMORY);
      return;
    }
    ProjectBrush(r, object, *first, tag);
  }
  Material* material = MakeImagineMaterial(r, d->color, d->transparency, d->reflection, d->refraction, d->specular,
                                           d->bright, maps[0], maps[2], maps[1], maps[3]);
  if (!material) return;
  // Without a brush, or on a floor, there is no projection to set and the object takes the
  // material directly.
  if (tag) tag->material = material;
  else if (!object->SetTextureMaterial(material)) SetError(r, FILE_RESULT_MEMORY);
}

void AddLamp(ImagineReader* r, ObjectDescription* d, SceneObject* object) {
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  if (!light) {
    SetError(r, FILE_RESULT_MEMORY);
    return;
  }
  char name[kResStringSize];
  LoadResString(kLightString, name);
  light->SetName(name);
  Vector position;
  FixedToVector(position, r, d->position);
  light->SetPosition(position.x, position.y, position.z);
  LightData& data = static_cast<LightObject*>(light)->data;
  // 16711680 is 255 * 65536, so a fixed-point intensity of 255.0 becomes 1.0.
  const float scale = 1.0f / 16711680.0f;
  data.color = Vector(d->intensity.x * scale, d->intensity.y * scale, d->intensity.z * scale);
  if (d->properties[2]) data.shadowmap = SHD_SOFT;
  // Even lamp values switch the decrease on and odd ones leave it off: 2 gives 1, 3 gives 0.
  data.decrease = (((d->lamp & 0x7FFF) - 1) & 1) ? 1 : 0;
  light->InsertUnder(object);
}

}  // namespace

// Stops at the first failed read, so the triple may be partly filled when 0 is returned.
int32_t ReadFixedVector(FixedTriple* out, ImagineReader* reader) {
  return ReadLong(reader, &out->x) && ReadLong(reader, &out->y) && ReadLong(reader, &out->z) ? 1 : 0;
}

// Exchanges y and z on the way from file to scene coordinates. With k at 1/65536, the triple
// {65536, 131072, 0} becomes (1, 0, 2).
Vector& FixedToVector(Vector& out, const ImagineReader* reader, const FixedTriple& fixed) {
  out = Vector(float(fixed.x) * reader->k, float(fixed.z) * reader->k, float(fixed.y) * reader->k);
  return out;
}

void ScaleAxisByHalfSize(const ImagineReader*, Vector* axis, int32_t size) {
  // 131072 is twice 65536, so a size of 10.0 scales the axis by 5. The factor is already in the
  // axis and must not be applied again. The lower limit keeps a zero or negative size from
  // collapsing or reversing the axis.
  axis->Scale(std::max(float(size) / 131072.0f, 0.001f));
}

// Expects the object's chunk header to have been read. The caller owns the returned object; on
// null, result tells an error from a shape that was left out.
SceneObject* ReadImagineObject(ImagineReader* reader) {
  ReportProgress(reader);
  if (++reader->depth > kMaxDepth) {
    SetError(reader, FILE_RESULT_STRUCTURE);
    --reader->depth;
    return nullptr;
  }
  ObjectDescription d;
  const bool read = ReadDescription(reader, &d);
  // Lowered right after the description, the one step that recurses, so the early returns below
  // need no care for it.
  --reader->depth;
  if (!read || reader->result != FILE_RESULT_OK) return nullptr;
  if (d.name[0] == 0) LoadResString(kUntitledString, d.name);
  TextFromPlatform(kPlatformKind, d.name);
  if (d.shape == kShapeNone) {
    SetError(reader, FILE_RESULT_STRUCTURE);
    return nullptr;
  }
  SceneObject* object = BuildShape(reader, &d);
  if (!object) {
    // A known shape that was not made ran out of memory; shape 3 and shapes
    // this reader does not know are left out with their children.
    if (d.shape == 0 || d.shape == 1 || d.shape == 2 || d.shape == 4 || d.shape == 5) {
      SetError(reader, FILE_RESULT_MEMORY);
    }
    return nullptr;
  }
  if (d.firstChild) {
    d.firstChild->InsertUnder(object);
    // The children now belong to the object. Without clearing this, the destructor of d would
    // delete them.
    d.firstChild = nullptr;
  }
  // Placement comes before the material, whose projection depends on the object's matrix.
  if (d.shape != 5) PlaceObject(reader, &d, object);
  if (reader->loadMaterials && reader->result == FILE_RESULT_OK) AddMaterial(reader, &d, object);
  if ((d.lamp & 0x1F) && reader->result == FILE_RESULT_OK) AddLamp(reader, &d, object);
  if (reader->result != FILE_RESULT_OK) {
    // Errors from placement, material and lamp are collected here: the unfinished object is
    // deleted and not returned.
    object->Delete(1);
    return nullptr;
  }
  return object;
}

void ReadImagineSky(ImagineReader* reader) {
  uint8_t bytes[4];
  // Eight bytes are consumed: one that is not used, three for the colour and four that are
  // skipped.
  if (!ReadBytes(reader, bytes, 4) || !Skip(reader, 4)) return;
  SceneObject* sky = AllocObject(OBJECT_SKY);
  auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  if (!sky || !material) {
    // One of the two may exist without the other and has no owner yet, so it is released here.
    if (sky) sky->Delete(1);
    delete material;
    SetError(reader, FILE_RESULT_MEMORY);
    return;
  }
  char name[kResStringSize];
  LoadResString(kSkyString, name);
  sky->SetName(name);
  material->SetName(name);
  material->color.col = Vector(bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
  reader->document->InsertMaterial(material, nullptr, 0);
  if (!sky->SetTextureMaterial(material)) SetError(reader, FILE_RESULT_MEMORY);
  // The sky goes under the root even after a failure, so that it is deleted together with the
  // root.
  sky->InsertUnder(reader->root);
}

// Builds the material and returns it, or an equal one the document already has. A null or empty
// map name means no map; a null result means that memory ran out, with the error already set.
Material* MakeImagineMaterial(ImagineReader* reader, const uint8_t* color, const uint8_t* transparency,
                              const uint8_t* reflection, const uint8_t* refraction, int32_t specularSize,
                              int32_t bright, const char* colorMap, const char* transparencyMap,
                              const char* reflectionMap, const char* bumpMap) {
  auto* m = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  if (!m) {
    SetError(reader, FILE_RESULT_MEMORY);
    return nullptr;
  }
  auto mapName = [](const char* map, char* out) {
    if (!map || !map[0]) return false;
    StrCopyBounded(out, map, kTextureNameLength);
    ImportedPathToName(out);
    return true;
  };
  auto toColor = [](const uint8_t* b) { return Vector(b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f); };
  m->transparency.col = toColor(transparency);
  // Black leaves the channel as it was allocated; a map further down can still switch it on.
  if (transparency[0] || transparency[1] || transparency[2]) {
    m->used[CHANNEL_TRANSPARENCY] = 1;
    m->transparency.col_s = 1.0f;
  }
  m->reflection.col = toColor(reflection);
  if (reflection[0] || reflection[1] || reflection[2]) {
    m->used[CHANNEL_REFLECTION] = 1;
    m->reflection.col_s = 1.0f;
  }
  char name[64];
  // The name is the colour in rounded percent: 240, 240, 240 gives "94-94-94".
  std::snprintf(name, sizeof name, "%li-%li-%li", long(0.5 + color[0] * 100 / 255.0),
                long(0.5 + color[1] * 100 / 255.0), long(0.5 + color[2] * 100 / 255.0));
  m->SetName(name);
  // A bright object shows its colour and colour map through luminance, and its colour channel is
  // switched off.
  MaterialChannel& shown = bright ? static_cast<MaterialChannel&>(m->luminance) : m->color;
  m->used[CHANNEL_COLOR] = bright ? 0 : 1;
  if (bright) m->used[CHANNEL_LUMINANCE] = 1;
  shown.col = toColor(color);
  // A map sets col_s to 0 so that it takes the colour's place. A plain colour that is not bright
  // keeps the value from allocation.
  if (mapName(colorMap, shown.tex)) shown.col_s = 0.0f;
  else if (bright) shown.col_s = 1.0f;
  if (mapName(transparencyMap, m->transparency.tex)) {
    m->used[CHANNEL_TRANSPARENCY] = 1;
    m->transparency.col_s = 0.0f;
  }
  if (mapName(reflectionMap, m->reflection.tex)) {
    m->used[CHANNEL_REFLECTION] = 1;
    m->reflection.col_s = 0.0f;
  }
  if (mapName(bumpMap, m->bumpChannel.tex)) m->used[CHANNEL_BUMP] = 1;
  static const float kIndexes[] = {1.0f, 1.33f, 1.67f, 2.0f};
  // A first byte from 0 to 3 picks an index from the table; otherwise the second byte counts
  // hundredths above 1, so 4 and 45 give 1.45.
  m->transparency.n = refraction[0] < 4 ? kIndexes[refraction[0]] : 1.0f + refraction[1] * 0.01f;
  if (specularSize != 0) {
    m->used[CHANNEL_HIGHLIGHT] = 1;
    m->highlight.width = (1.01f - specularSize * 0.01f) * 0.3f;
  }
  // The first equal one, found by the content's hash.
  if (Material* other = reader->document->FindEqualMaterial(m)) {
    // This one was not inserted yet and can simply be deleted; objects that look the same then
    // share one material.
    delete m;
    return other;
  }
  reader->document->InsertMaterial(m, nullptr, 0);
  return m;
}

// Needs 12 bytes of the file's head. The four bytes between the two marks are not examined.
int32_t RecognizeImagine(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  return head && headLength >= 12 && std::memcmp(head, "FORM", 4) == 0 && std::memcmp(head + 8, "TDDD", 4) == 0;
}

FileResult LoadImagine(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  context->materialsAdded = 1;
  // Regular files only: a FIFO named here would block the program.
  if (!FileExists(context->path)) return FILE_RESULT_OPEN;
  ImagineReader reader;
  reader.file = FileOpen(context->path, FILE_READ, context->mode);
  if (!reader.file) return FILE_RESULT_OPEN;
  const FilterSettings* settings = ContextFilterSettings(context);
  const float factor = settings ? settings->imagine.factor : ImagineSettings().factor;
  // The constant is 1/65536, so one multiplication turns fixed point into a real number and
  // applies the factor. A factor of 2 makes 65536 into 2.0.
  reader.k = factor * 1.52587890625e-05f;
  reader.size = FileSize(reader.file);
  reader.document = context->document;
  reader.progress = context->progress;
  reader.loadMaterials = context->loadMaterials;
  // Exits after the file was opened go through here, so that it gets closed.
  auto finish = [&](FileResult code) {
    FileClose(reader.file);
    MemCompactBlocks();
    return code;
  };
  // Steps over the header that RecognizeImagine tests; its marks are not tested again here.
  if (reader.size < 12 || FileSeek(reader.file, 12, 0) < 0) return finish(FILE_RESULT_READ);
  reader.position = 12;

  char directory[kMaxPath], name[kMaxPath];
  SplitPath(context->path, directory, name);
  StripSuffix(name);
  reader.root = CreatePolygonObject(name, 0, 0, 0, 0);
  if (!reader.root) return finish(FILE_RESULT_MEMORY);

  while (reader.result == FILE_RESULT_OK && reader.position < reader.size) {
    uint32_t id = 0, length = 0;
    if (!ReadChunkHeader(&reader, &id, &length)) break;
    if (id == Id("INFO") || id == Id("OBJ ")) {
      // Containers: their chunks follow.
    } else if (id == Id("DESC") && context->loadObjects) {
      // Null needs no handling: an error ends the loop through result, and a shape left out is
      // passed over.
      if (SceneObject* object = ReadImagineObject(&reader)) object->InsertUnder(reader.root);
    } else if (id == Id("SKYC") && context->loadEnvironment && context->loadMaterials) {
      // The sky consists of an object and its material, so both options must be on; otherwise its
      // chunk is skipped.
      ReadImagineSky(&reader);
    } else {
      SkipChunk(&reader, length);
    }
    ReportProgress(&reader);
  }
  SceneObject* root = reader.root;
  reader.root = nullptr;
  // A file that yields no objects returns its result, which can be OK, without inserting anything.
  if (reader.result != FILE_RESULT_OK || !root->GetDown()) {
    root->Delete(1);
    return finish(reader.result);
  }
  if (!root->GetDown()->GetNext()) {
    // A single object stands for the file under the file's name.
    auto* only = static_cast<SceneObject*>(root->GetDown());
    // Unlinked first, or deleting the root would take the object with it. The name is copied while
    // the root still exists.
    only->Unlink();
    only->SetName(root->GetName());
    root->Delete(1);
    root = only;
  }
  CenterObjectAxis(root);
  RemoveRedundantTags(root, nullptr);
  TransformObjectTree(root, Matrix(), 0);
  ResetTextureTags(root);
  reader.document->InsertObject(root, nullptr, nullptr, 1);
  // The view is fitted after the insertion, so that the new objects are part of what it shows.
  reader.document->GetViewState()->FitView(1, kFitAllPanes);
  return finish(FILE_RESULT_OK);
}

}  // namespace vorlan
