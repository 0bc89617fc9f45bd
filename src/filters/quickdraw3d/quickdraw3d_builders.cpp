// What the geometry objects of a QuickDraw 3D metafile become: meshes, grids,
// polygons, triangles, lines, boxes, cylinders, cones, disks, caps and
// ellipsoids, and the gathering of triangles into one object per material.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "filters/kit/import_cleanup.h"
#include "filters/kit/primitive_meshes.h"
#include "filters/quickdraw3d/quickdraw3d_reader.h"
#include "geometry/mesh/mesh_append.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "geometry/triangulation/triangulator.h"
#include "objects/sphere_object.h"
#include "platform/math/rotation.h"
#include "platform/os/memory.h"
#include "platform/os/number_text.h"
#include "scene/element_factories.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr float kSmoothingAngle = 1.5620697f;  // 89.5 degrees
constexpr int32_t kFaceLongsTag = 6102;
constexpr int32_t kFaceScratchTag = 6103;
constexpr int32_t kPolygonScratchTag = 452;
constexpr int32_t kGroupTag = 6100;
constexpr int32_t kRecordsTag = 6101;
constexpr int64_t kElementLimit = 1000000000;
constexpr int64_t kMaxPolygonVertices = 999999999;
// A group's object stays within the points a polygon object may hold.
constexpr int32_t kMaxGroupRecords = 250000000;
// Capacity of a group's first block; it doubles from there: 50, 100, 200.
constexpr int32_t kFirstRecords = 50;
// Polygons carry this name until their triangles join the groups.
constexpr char kMarkerName[] = "\x01";

using Record = Vector[4];

Vector Direction(const Matrix& g, const Vector& v) {
  Vector out;
  return Vector::MulMatrixDirection(out, v, g);
}

Vector Point(const Matrix& g, const Vector& v) {
  Vector out;
  return Vector::MulMatrixTo(out, v, g);
}

// Places a point of a unit mesh in a frame: base plus x, y and z steps along a, b and c. Callers
// with fewer axes pass a default Vector with the factor 0.
Vector Combine(const Vector& base, const Vector& a, float x, const Vector& b, float y, const Vector& c, float z) {
  return Vector(base.x + a.x * x + b.x * y + c.x * z, base.y + a.y * x + b.y * y + c.y * z,
                base.z + a.z * x + b.z * y + c.z * z);
}

}  // namespace

void SetRotationFromMatrix(SceneObject* object, const Matrix& g) {
  Vector hpb;
  // The third axis goes in negated, while SetRotationFromAxes passes its third axis as it stands;
  // the two can't replace each other.
  AxesToHpb(hpb, g.v1.x, g.v1.y, g.v1.z, g.v2.x, g.v2.y, g.v2.z, -g.v3.x, -g.v3.y, -g.v3.z);
  object->SetRotation(hpb.x, hpb.y, hpb.z);
}

// Multiplies the points themselves by g and sets the rotation from g, but no position. Builders
// that know the shape's own axes call SetRotationFromAxes afterwards to replace this rotation; the
// other way round it would be lost.
void QuickDraw3DReader::TransformObject(SceneObject* object, const Matrix& g) {
  Vector* points = object->GetPoints();
  const int32_t n = object->GetPointCount();
  for (int32_t i = 0; points && i < n; ++i) points[i].MulMatrix(g);
  SetRotationFromMatrix(object, g);
  object->Update();
}

void QuickDraw3DReader::SetRotationFromAxes(SceneObject* object, const Matrix& g, const Vector& a, const Vector& b,
                                            const Vector& c) {
  const Vector x = Direction(g, a), y = Direction(g, b), z = Direction(g, c);
  Vector hpb;
  AxesToHpb(hpb, x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z);
  object->SetRotation(hpb.x, hpb.y, hpb.z);
}

// Text: the records one by one, each a count and its indices. Binary: the rest
// of the object's data as one block.
int32_t QuickDraw3DReader::ReadFaceLongs(int64_t records, int32_t** longs, int64_t* count) {
  *longs = nullptr;
  *count = 0;
  if (!textForm) {
    // Takes whatever is left of the object as longs, without looking at the record counts; the
    // count pass of ReadMeshFaces checks that the records fit into them.
    const int64_t n = (objectEnd_ - position_) / 4;
    // No data left is a success with a count of 0, which ReadMeshFaces turns into a mesh without
    // faces.
    if (n <= 0) return 1;
    *longs = static_cast<int32_t*>(MemAlloc(int32_t(n * 4), kFaceLongsTag));
    if (!*longs) {
      SetError(FILE_RESULT_MEMORY);
      return 0;
    }
    for (int64_t i = 0; i < n && result == FILE_RESULT_OK; ++i) (*longs)[i] = ReadLong();
    *count = n;
    // After a failed read the block stays in *longs, and the caller frees it.
    return result == FILE_RESULT_OK ? 1 : 0;
  }
  int64_t capacity = 0;
  for (int64_t r = 0; r < records && result == FILE_RESULT_OK; ++r) {
    const int32_t k = ReadLong();
    // A negative count still has that many indices after it. The 64-bit form is needed because the
    // smallest int32_t has no positive counterpart in 32 bits.
    const int64_t indices = std::abs(int64_t(k));
    if (!ValuesFit(indices)) break;
    if (*count + indices + 1 > capacity) {
      // The 1 is for the count itself. With 98 of 100 longs used, a record of 5 indices needs 104
      // and the buffer grows to 200; a very long record gets exactly what it needs.
      capacity = std::max({capacity * 2, int64_t(100), *count + indices + 1});
      auto* grown = static_cast<int32_t*>(MemAlloc(int32_t(capacity * 4), kFaceLongsTag));
      if (!grown) {
        SetError(FILE_RESULT_MEMORY);
        break;
      }
      // The old block is copied before it is freed, and only the longs stored so far are carried
      // over.
      if (*longs) std::memcpy(grown, *longs, size_t(*count) * 4);
      MemFree(*longs);
      *longs = grown;
    }
    (*longs)[(*count)++] = k;
    for (int64_t i = 0; i < indices && result == FILE_RESULT_OK; ++i) (*longs)[(*count)++] = ReadLong();
  }
  return result == FILE_RESULT_OK ? 1 : 0;
}

SceneObject* QuickDraw3DReader::ReadMesh(const Matrix& g) {
  const int32_t n = ReadLong();
  if (result != FILE_RESULT_OK) return nullptr;
  if (n >= kElementLimit) {
    SkipRest();
    return nullptr;
  }
  if (!ValuesFit(3 * int64_t(n))) return nullptr;
  char name[32];
  NextPartName(name);
  SceneObject* object = CreatePolygonObject(name, n, 0, 0, 0);
  if (!object) {
    SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  // Reads straight into the object's points, as three floats each; with no points there is no
  // first one to address. A failed read shows up in ReadMeshFaces, which tests result before it
  // uses a point.
  if (n > 0) ReadReals(&object->GetPoints()[0].x, 3 * int64_t(n));
  // The object is handed over here: when null comes back it is already deleted and must not be
  // deleted again.
  object = ReadMeshFaces(object, n);
  if (!object) return nullptr;
  TransformObject(object, g);
  if (!object->SetSmoothing(1, kSmoothingAngle)) SetError(FILE_RESULT_MEMORY);
  return object;
}

// The faces of a mesh whose points are read; null (the object destroyed) on an
// error or for a mesh too large to hold.
SceneObject* QuickDraw3DReader::ReadMeshFaces(SceneObject* object, int32_t n) {
  const int32_t faceCount = ReadLong();
  const int32_t contourCount = ReadLong();
  if (result == FILE_RESULT_OK && (faceCount < 0 || contourCount < 0)) SetError(FILE_RESULT_STRUCTURE);
  // Faces and contours are read as one run of records. The sum is taken in 64 bits because two
  // large counts could overflow 32.
  const int64_t records = int64_t(faceCount) + contourCount;
  int32_t* longs = nullptr;
  int64_t longCount = 0;
  if (result != FILE_RESULT_OK || !ReadFaceLongs(records, &longs, &longCount)) {
    MemFree(longs);
    object->Delete(1);
    return nullptr;
  }
  if (longCount == 0) return object;

  // Count pass: every record ends within the longs, every index names a point.
  int64_t triangles = 0, quadrangles = 0, largest = 0, at = 0;
  bool sound = true;
  // The longs 3 0 1 2 4 0 1 2 3 hold two records, at 0 and 4: one triangle and one quadrangle.
  // Nothing is stored in this pass, so the arrays can be sized once and the fill pass needs no
  // bounds checks.
  for (int64_t r = 0; r < records && sound; ++r) {
    if (at >= longCount) {
      sound = false;
      break;
    }
    const int64_t k = longs[at];
    const int64_t length = std::abs(k);
    // Tested before the indices are looked at, since the loop below reads length entries after the
    // count.
    if (at + 1 + length > longCount) {
      sound = false;
      break;
    }
    // Records with a negative count or fewer than three indices make no face; they are only
    // stepped over.
    if (k >= 3) {
      for (int64_t i = 0; i < k; ++i) {
        if (longs[at + 1 + i] < 0 || longs[at + 1 + i] >= n) sound = false;
      }
      // A quadrangle is kept whole; other outlines reserve k - 2 triangles, so 1 for a triangle
      // and 4 for six corners.
      if (k == 4) ++quadrangles;
      else triangles += k - 2;
      largest = std::max(largest, k);
    }
    at += length + 1;
  }
  const bool tooLarge = triangles >= kElementLimit || quadrangles >= kElementLimit;
  Vector* scratch = nullptr;
  // Only outlines of five or more corners go through the triangulator and need their points
  // gathered; one buffer of the largest size serves them all.
  if (sound && !tooLarge && largest >= 5) {
    scratch = static_cast<Vector*>(MemAlloc(int32_t(largest * 12), kFaceScratchTag));
    if (!scratch) SetError(FILE_RESULT_MEMORY);
  }
  if (!sound) SetError(FILE_RESULT_STRUCTURE);
  // A mesh that is too large is dropped without an error being set here, while broken records and
  // lack of memory set one. Either way the object and both buffers are released.
  if (result != FILE_RESULT_OK || tooLarge ||
      !ResizePolygonObject(object, -1, -1, int32_t(triangles), int32_t(quadrangles))) {
    if (result == FILE_RESULT_OK && !tooLarge) SetError(FILE_RESULT_MEMORY);
    MemFree(scratch);
    MemFree(longs);
    object->Delete(1);
    return nullptr;
  }

  // Fill pass.
  Triangle* triangleStart = object->GetTriangles();
  Triangle* triangle = triangleStart;
  Quadrangle* quadrangle = object->GetQuadrangles();
  const Vector* points = object->GetPoints();
  at = 0;
  for (int64_t r = 0; r < records && result == FILE_RESULT_OK; ++r) {
    const int32_t k = longs[at];
    const int32_t* index = longs + at + 1;
    if (k == 3) {
      AppendTriangle(triangle, index[0], index[1], index[2]);
    } else if (k == 4) {
      AppendQuadrangle(quadrangle, index[0], index[1], index[2], index[3]);
    } else if (k >= 5) {
      // The triangulator sees the outline's points in outline order, so the corners it returns are
      // places in the outline, not point numbers. With the indices 7 2 9 4 5, corner 2 stands for
      // point 9; hence the detour through index below.
      for (int32_t i = 0; i < k; ++i) scratch[i] = points[index[i]];
      int32_t made = 0;
      int32_t* corners = nullptr;
      if (!TriangulateOutline(k, scratch, &made, &corners)) {
        SetError(FILE_RESULT_MEMORY);
        break;
      }
      for (int32_t t = 0; t < made; ++t)
        AppendTriangle(triangle, index[corners[3 * t]], index[corners[3 * t + 1]], index[corners[3 * t + 2]]);
      MemFree(corners);
    }
    // Steps over skipped records too, so at stays on a count.
    at += std::abs(int64_t(k)) + 1;
  }
  MemFree(scratch);
  MemFree(longs);
  // The triangulator may make fewer than the k - 2 triangles reserved for an outline; the array is
  // then cut to what was stored, before the edges are built from it.
  const int32_t stored = int32_t(triangle - triangleStart);
  if (result == FILE_RESULT_OK && stored != triangles && !ResizePolygonObject(object, -1, -1, stored, -1))
    SetError(FILE_RESULT_MEMORY);
  if (result == FILE_RESULT_OK && !BuildEdges(object)) SetError(FILE_RESULT_MEMORY);
  if (result != FILE_RESULT_OK) {
    object->Delete(1);
    return nullptr;
  }
  return object;
}

SceneObject* QuickDraw3DReader::ReadTriGrid(const Matrix& g) {
  const int32_t rows = ReadLong();
  const int32_t columns = ReadLong();
  if (result != FILE_RESULT_OK) return nullptr;
  const int64_t count = int64_t(rows) * columns;
  // A single row or column is allowed and gives points and edges without faces. The limit on count
  // also keeps the edge sum below 2000000000, within 32 bits.
  if (rows <= 0 || columns <= 0 || count >= kElementLimit) {
    SkipRest();
    return nullptr;
  }
  if (!ValuesFit(3 * count)) return nullptr;
  char name[32];
  NextPartName(name);
  // For 3 rows and 4 columns that is 12 points, 3 * 3 + 4 * 2 = 17 edges and 6 quadrangles; the
  // loops below append exactly these.
  SceneObject* object = CreatePolygonObject(name, int32_t(count), rows * (columns - 1) + columns * (rows - 1), 0,
                                            (rows - 1) * (columns - 1));
  if (!object) {
    SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  ReadReals(&object->GetPoints()[0].x, 3 * count);
  if (result != FILE_RESULT_OK) {
    object->Delete(1);
    return nullptr;
  }
  Edge* edge = object->GetEdges();
  for (int32_t i = 0; i < columns - 1; ++i) {
    for (int32_t j = 0; j < rows; ++j) AppendEdge(edge, j * columns + i, j * columns + i + 1);
  }
  for (int32_t j = 0; j < rows - 1; ++j) {
    for (int32_t i = 0; i < columns; ++i) AppendEdge(edge, j * columns + i, (j + 1) * columns + i);
  }
  Quadrangle* quadrangle = object->GetQuadrangles();
  for (int32_t j = 0; j < rows - 1; ++j) {
    for (int32_t i = 0; i < columns - 1; ++i) {
      AppendQuadrangle(quadrangle, j * columns + i, (j + 1) * columns + i, (j + 1) * columns + i + 1,
                       j * columns + i + 1);
    }
  }
  TransformObject(object, g);
  if (!object->SetSmoothing(1, kSmoothingAngle)) SetError(FILE_RESULT_MEMORY);
  return object;
}

SceneObject* QuickDraw3DReader::ReadPolygon(int32_t general, const Matrix& g) {
  if (general) ReadLong();  // contours; only the first is read
  const int32_t k = ReadLong();
  if (result != FILE_RESULT_OK) return nullptr;
  // Fewer than three corners enclose nothing, so the object is passed over without an error being
  // set here.
  if (k < 3 || k > kMaxPolygonVertices) {
    SkipRest();
    return nullptr;
  }
  if (!ValuesFit(3 * int64_t(k))) return nullptr;
  auto* points = static_cast<Vector*>(MemAlloc(int32_t(int64_t(k) * 12), kPolygonScratchTag));
  if (!points) {
    SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  ReadReals(&points[0].x, 3 * int64_t(k));
  int32_t made = 0;
  int32_t* corners = nullptr;
  SceneObject* object = nullptr;
  if (result == FILE_RESULT_OK && !TriangulateOutline(k, points, &made, &corners)) SetError(FILE_RESULT_MEMORY);
  if (result == FILE_RESULT_OK) {
    // Only a carrier until FinishTriangles takes it apart, so it gets the marker name and neither
    // edges nor smoothing.
    object = CreatePolygonObject(kMarkerName, k, 0, made, 0);
    if (!object) SetError(FILE_RESULT_MEMORY);
  }
  if (object) {
    std::memcpy(object->GetPoints(), points, size_t(k) * 12);
    Triangle* triangle = object->GetTriangles();
    for (int32_t t = 0; t < made; ++t) AppendTriangle(triangle, corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]);
    // The points must be in their final place now, because FinishTriangles copies them as they
    // are.
    TransformObject(object, g);
  }
  MemFree(corners);
  MemFree(points);
  SkipRest();
  return object;
}

SceneObject* QuickDraw3DReader::ReadPolyLine(const Matrix& g) {
  const int32_t n = ReadLong();
  if (result != FILE_RESULT_OK) return nullptr;
  if (n > kMaxPolygonVertices) {
    SkipRest();
    return nullptr;
  }
  if (!ValuesFit(3 * int64_t(n))) return nullptr;
  char name[32];
  NextPartName(name);
  SceneObject* spline = CreateSplineObject(name, n);
  if (!spline) {
    SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  if (n > 0) ReadReals(&spline->GetPoints()[0].x, 3 * int64_t(n));
  TransformObject(spline, g);
  return spline;
}

SceneObject* QuickDraw3DReader::ReadLine(const Matrix& g) {
  char name[32];
  NextPartName(name);
  SceneObject* spline = CreateSplineObject(name, 2);
  if (!spline) {
    SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  if (ValuesFit(6)) ReadReals(&spline->GetPoints()[0].x, 6);
  TransformObject(spline, g);
  return spline;
}

void QuickDraw3DReader::ReadTriangle(const Matrix& g) {
  Vector p[3];
  if (!ValuesFit(9)) return;
  ReadReals(&p[0].x, 9);
  if (result != FILE_RESULT_OK) return;
  // A lone triangle gets no object that could be transformed later, so its corners are multiplied
  // by the matrix at once.
  for (Vector& v : p) v.MulMatrix(g);
  // The triangle is only pending after this call. Its material is read from pendingMaterial_ when
  // the next AddTriangle stores it, so the null here can still be replaced until then.
  AddTriangle(nullptr, p[0], p[1], p[2]);
}

// Text: up to count values before ")"; a part of them is an error. Binary: none
// for an object of size 0. values holds the defaults.
int32_t QuickDraw3DReader::ReadFrameValues(float* values, int32_t count) {
  if (!textForm) {
    if (objectEnd_ == position_) return 1;
    if (ValuesFit(count)) ReadReals(values, count);
    return result == FILE_RESULT_OK ? 1 : 0;
  }
  // With all count values read, the loop ends before the closing bracket; when the defaults are
  // kept, the bracket has already been consumed.
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadToken()) return 0;
    if (std::strcmp(token_, ")") == 0) {
      if (i > 0) SetError(FILE_RESULT_STRUCTURE);
      break;
    }
    if (!TextToReal(token_, &values[i])) SetError(FILE_RESULT_STRUCTURE);
    if (result != FILE_RESULT_OK) break;
  }
  return result == FILE_RESULT_OK ? 1 : 0;
}

SceneObject* QuickDraw3DReader::ReadBox(const Matrix& g) {
  char name[32];
  NextPartName(name);
  SceneObject* object = CreatePolygonObject(name, 8, 12, 0, 6);
  if (!object) {
    SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  // Orientation, major axis, minor axis, origin.
  float v[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  if (!ReadFrameValues(v, 12)) {
    object->Delete(1);
    return nullptr;
  }
  const Vector o(v[0], v[1], v[2]), major(v[3], v[4], v[5]), minor(v[6], v[7], v[8]), origin(v[9], v[10], v[11]);
  Vector* p = object->GetPoints();
  // Points 0 to 3 go round the face at the origin, and 4 to 7 are the same four moved by the
  // orientation. The defaults give a unit cube, with point 2 at (0, 1, 1) and point 6 at (1, 1,
  // 1).
  p[0] = origin;
  VectorAdd(p[1], origin, major);
  VectorAdd(p[2], p[1], minor);
  VectorAdd(p[3], origin, minor);
  for (int32_t i = 0; i < 4; ++i) VectorAdd(p[i + 4], p[i], o);
  // The ring of the first face, the ring of the opposite one, then the four edges joining them.
  static const int32_t kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  Edge* edge = object->GetEdges();
  for (const auto& e : kEdges) AppendEdge(edge, e[0], e[1]);
  static const int32_t kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                       {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  Quadrangle* quadrangle = object->GetQuadrangles();
  for (const auto& f : kFaces) AppendQuadrangle(quadrangle, f[0], f[1], f[2], f[3]);
  TransformObject(object, g);
  SetRotationFromAxes(object, g, major, o, minor);
  return object;
}

SceneObject* QuickDraw3DReader::ReadRound(int32_t cone, const Matrix& g) {
  char name[32];
  NextPartName(name);
  SceneObject* object = MakeRoundMesh(cone ? ROUND_CONE_MANTLE : ROUND_CYLINDER_MANTLE, name,
                                      settings_->conesCylinders, 1.0f, cone ? 0.5f : 1.0f, 1, nullptr);
  // Remembered for MakeCaps, which builds disks to match this mantle. It is set back to null
  // wherever the object is deleted, so that MakeCaps can't reach a deleted one.
  capTarget_ = object;
  // A cone has no top to close, so its top cap is ruled out.
  topCapAllowed_ = cone ? 0 : 1;
  if (!object || (cone && !object->SetSmoothing(1, kSmoothingAngle))) {
    SetError(FILE_RESULT_MEMORY);
    if (object) object->Delete(1);
    capTarget_ = nullptr;
    return nullptr;
  }
  float v[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  if (!ReadFrameValues(v, 12)) {
    object->Delete(1);
    capTarget_ = nullptr;
    return nullptr;
  }
  // The axes are kept as read, without g, because MakeCaps builds its points from them and applies
  // the group's matrix itself.
  orientation_ = Vector(v[0], v[1], v[2]);
  majorRadius_ = Vector(v[3], v[4], v[5]);
  minorRadius_ = Vector(v[6], v[7], v[8]);
  // The unit mesh is centred on its axis, while the origin read from the data lies at the base, so
  // the centre is half the orientation further on. With the defaults it is (0.5, 0, 0), and the
  // ends fall on (0, 0, 0) and (1, 0, 0).
  centre_ = Combine(Vector(v[9], v[10], v[11]), orientation_, 0.5f, Vector(), 0.0f, Vector(), 0.0f);
  Vector* p = object->GetPoints();
  for (int32_t i = 0; i < object->GetPointCount(); ++i)
    p[i] = Combine(centre_, majorRadius_, p[i].x, orientation_, p[i].y, minorRadius_, p[i].z);
  TransformObject(object, g);
  SetRotationFromAxes(object, g, majorRadius_, orientation_, minorRadius_);
  return object;
}

SceneObject* QuickDraw3DReader::ReadCylinder(const Matrix& g) {
  return ReadRound(0, g);
}

SceneObject* QuickDraw3DReader::ReadCone(const Matrix& g) {
  return ReadRound(1, g);
}

// Closes the last mantle read by ReadRound, using the frame it left in the members. The matrix
// comes from the current group, so the disks meet the mantle only while that is still the matrix
// the mantle was built with.
void QuickDraw3DReader::MakeCaps(int32_t flags) {
  if (!capTarget_ || flags == 0) return;
  const Matrix& g = groups_[groupDepth_].matrix;
  // Bit 2 is the cap at the origin's end of the axis and bit 1 the one at the far end. Flags of 3
  // make both for a cylinder but only "Cap 2" for a cone.
  const struct {
    int32_t bit;
    const char* name;
    float side;
  } kCaps[] = {{2, "Cap 2", -0.5f}, {1, "Cap 1", 0.5f}};
  for (const auto& cap : kCaps) {
    if (!(flags & cap.bit) || (cap.bit == 1 && !topCapAllowed_)) continue;
    SceneObject* disk = MakeRoundMesh(ROUND_DISK, cap.name, settings_->conesCylinders, 1.0f, 1.0f, 0, capTarget_);
    if (!disk) {
      SetError(FILE_RESULT_MEMORY);
      return;
    }
    const Vector base = Combine(centre_, orientation_, cap.side, Vector(), 0.0f, Vector(), 0.0f);
    Vector* p = disk->GetPoints();
    // A disk is flat, so only x and z of its points are used, along the two radii.
    for (int32_t i = 0; i < disk->GetPointCount(); ++i)
      p[i] = Combine(base, majorRadius_, p[i].x, minorRadius_, p[i].z, Vector(), 0.0f);
    TransformObject(disk, g);
    // Replaces the rotation TransformObject derived from the group's matrix, so that the disk is
    // turned like its mantle.
    const Vector& hpb = capTarget_->GetRotation();
    disk->SetRotation(hpb.x, hpb.y, hpb.z);
  }
}

SceneObject* QuickDraw3DReader::ReadDisk(const Matrix& g) {
  char name[32];
  NextPartName(name);
  SceneObject* object = MakeRoundMesh(ROUND_DISK, name, settings_->conesCylinders, 1.0f, 1.0f, 1, nullptr);
  if (!object) {
    SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  float v[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
  if (!ReadFrameValues(v, 9)) {
    object->Delete(1);
    return nullptr;
  }
  const Vector major(v[0], v[1], v[2]), minor(v[3], v[4], v[5]), origin(v[6], v[7], v[8]);
  Vector* p = object->GetPoints();
  for (int32_t i = 0; i < object->GetPointCount(); ++i)
    p[i] = Combine(origin, major, p[i].x, minor, p[i].z, Vector(), 0.0f);
  TransformObject(object, g);
  Vector normal;
  // The data holds only two radii and an origin, so the disk's second axis is made as the cross
  // product of the radii.
  VectorCross(normal, minor, major);
  SetRotationFromAxes(object, g, major, normal, minor);
  return object;
}

SceneObject* QuickDraw3DReader::ReadEllipsoid(const Matrix& g) {
  float v[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  if (!ReadFrameValues(v, 12)) return nullptr;
  const Vector o(v[0], v[1], v[2]), major(v[3], v[4], v[5]), minor(v[6], v[7], v[8]), origin(v[9], v[10], v[11]);
  // The ellipsoid's axes with the group's matrix applied, in the order x = major, y = orientation,
  // z = minor that the mesh branch uses too. Because the group counts, a round ellipsoid in a
  // stretched group doesn't become a sphere object.
  const Matrix frame(Point(g, origin), Direction(g, major), Direction(g, o), Direction(g, minor));
  SceneObject* object = nullptr;
  if (MatrixIsUniform(frame)) {
    object = AllocObject(OBJECT_SPHERE);
    if (object) {
      object->SetPosition(frame.offset.x, frame.offset.y, frame.offset.z);
      // A uniform frame has axes of equal length, so the first one serves as the radius; the
      // defaults give 1.
      static_cast<SphereData*>(object->GetData())->radius = Vector::Length(frame.v1);
    }
  } else {
    object = MakeSphereMesh(settings_->spheres, 1.0f, Vector());
    if (object) {
      Vector* p = object->GetPoints();
      for (int32_t i = 0; i < object->GetPointCount(); ++i) p[i] = Combine(origin, major, p[i].x, o, p[i].y, minor, p[i].z);
      // Only the mesh needs this: the sphere object's position and radius come from the frame,
      // which already contains g.
      TransformObject(object, g);
    }
  }
  if (!object) {
    SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  char name[32];
  NextPartName(name);
  object->SetName(name);
  SetRotationFromAxes(object, g, major, o, minor);
  return object;
}

// Works one call behind: each call stores the triangle of the call before and keeps its own as
// pending, so that its material can still change. With three triangles, the first call stores
// nothing, the second stores the first, the third stores the second, and a closing call is needed
// for the last.
void QuickDraw3DReader::AddTriangle(Material* material, const Vector& p1, const Vector& p2, const Vector& p3) {
  // Must be noted before a group is made, since an empty list is the sign that nothing is pending
  // yet.
  const bool first = triangleGroups_ == nullptr;
  TriangleGroup* group = triangleGroups_;
  while (group && (group->material != pendingMaterial_ || group->count >= kMaxGroupRecords)) group = group->next;
  if (!group) {
    group = static_cast<TriangleGroup*>(MemAlloc(int32_t(sizeof(TriangleGroup)), kGroupTag));
    if (!group) {
      SetError(FILE_RESULT_MEMORY);
      return;
    }
    *group = TriangleGroup{};
    // New groups go to the front, so the objects later come out with the newest group first. A
    // full group stays in the list and another with the same material takes over.
    group->next = triangleGroups_;
    triangleGroups_ = group;
  }
  if (!first) {
    group->material = pendingMaterial_;
    if (group->count == group->capacity) {
      // The doubling is done in 64 bits and capped at the group limit; the byte size is then
      // tested against 31 bits before the cast.
      const int64_t capacity = std::min<int64_t>(std::max<int64_t>(kFirstRecords, int64_t(group->capacity) * 2),
                                                 kMaxGroupRecords);
      const int64_t bytes = capacity * int64_t(sizeof(Record));
      auto* grown = bytes <= 0x7fffffff ? static_cast<Record*>(MemAlloc(int32_t(bytes), kRecordsTag)) : nullptr;
      if (!grown) {
        SetError(FILE_RESULT_MEMORY);
        return;
      }
      if (group->records) std::memcpy(grown, group->records, size_t(group->count) * sizeof(Record));
      MemFree(group->records);
      group->records = grown;
      group->capacity = int32_t(capacity);
    }
    Record& record = group->records[group->count++];
    record[0] = pendingTriangle_[0];
    record[1] = pendingTriangle_[1];
    record[2] = pendingTriangle_[2];
    // A fourth corner equal to the third marks the record as a triangle; FinishTriangles tells
    // triangles from quadrangles by this.
    record[3] = pendingTriangle_[2];
  }
  // Replaced only after the earlier triangle is stored, which still needed these fields.
  pendingMaterial_ = material;
  pendingTriangle_[0] = p1;
  pendingTriangle_[1] = p2;
  pendingTriangle_[2] = p3;
}

void QuickDraw3DReader::FreeTriangleGroups() {
  while (TriangleGroup* group = triangleGroups_) {
    // The next group is read before this one is freed. The list ends up empty, so a later
    // AddTriangle starts afresh with nothing pending.
    triangleGroups_ = group->next;
    MemFree(group->records);
    MemFree(group);
  }
}

void QuickDraw3DReader::FinishTriangles() {
  // Polygons join the groups of their materials.
  lastInserted_ = nullptr;
  SceneObject* child = root->GetDown();
  while (child && result == FILE_RESULT_OK) {
    // Fetched first, because the child may be unlinked and deleted below.
    auto* next = static_cast<SceneObject*>(child->GetNext());
    if (child->GetName()[0] == kMarkerName[0]) {
      Material* material = child->GetTextureMaterial(0);
      const Vector* p = child->GetPoints();
      const Triangle* t = child->GetTriangles();
      // Passes the corners by value, so the polygon can be deleted afterwards. Corners shared
      // between triangles are repeated here and merged again by OptimisePoints.
      for (int32_t i = 0; i < child->GetTriangleCount(); ++i) AddTriangle(material, p[t[i].a], p[t[i].b], p[t[i].c]);
      child->Unlink();
      child->Delete(1);
    } else {
      // Follows the last child that stays, so it doesn't point at a deleted polygon when the group
      // objects are linked.
      lastInserted_ = child;
    }
    child = next;
  }
  // The closing call that stores the last pending triangle. Its own zero triangle is left pending
  // and never reaches a group; without the test, an import with no triangles would get a group for
  // nothing.
  if (triangleGroups_) AddTriangle(nullptr, Vector(), Vector(), Vector());

  for (TriangleGroup* group = triangleGroups_; group && result == FILE_RESULT_OK; group = group->next) {
    // The first AddTriangle makes a group without a material before it stores anything, and that
    // group stays empty if all stored triangles have a material.
    if (group->count == 0) continue;
    int32_t triangles = 0;
    for (int32_t i = 0; i < group->count; ++i) {
      if (!VectorNotEqual(&group->records[i][3], &group->records[i][2])) ++triangles;
    }
    const int32_t quadrangles = group->count - triangles;
    char name[32];
    NextPartName(name);
    // Each record has its own points, four for a quadrangle and three for a triangle: 5 records
    // with 3 triangles need 4 * 5 - 3 = 17, which is 3 * 3 + 2 * 4.
    SceneObject* object = CreatePolygonObject(name, 4 * group->count - triangles, 0, triangles, quadrangles);
    if (!object || (group->material && !object->SetTextureMaterial(group->material))) {
      if (object) object->Delete(1);
      SetError(FILE_RESULT_MEMORY);
      break;
    }
    Vector* p = object->GetPoints();
    Triangle* triangle = object->GetTriangles();
    Quadrangle* quadrangle = object->GetQuadrangles();
    // The next free point; it moves by 3 or 4 and ends at the point count given above.
    int32_t k = 0;
    for (int32_t i = 0; i < group->count; ++i) {
      const Record& r = group->records[i];
      p[k] = r[0];
      p[k + 1] = r[1];
      p[k + 2] = r[2];
      if (VectorNotEqual(&r[3], &r[2])) {
        p[k + 3] = r[3];
        AppendQuadrangle(quadrangle, k, k + 1, k + 2, k + 3);
        k += 4;
      } else {
        AppendTriangle(triangle, k, k + 1, k + 2);
        k += 3;
      }
    }
    // Points merge first, so that faces which then coincide or collapse are cleaned.
    if (!OptimisePoints(object) || !CleanPolygonsAndBuildEdges(object)) {
      object->Delete(1);
      SetError(FILE_RESULT_MEMORY);
      break;
    }
    object->Update();
    // Linked only once cleaned, so an object that fails before this can simply be deleted.
    LinkObject(object);
  }
}

}  // namespace vorlan
