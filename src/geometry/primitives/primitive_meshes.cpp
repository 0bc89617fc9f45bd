/*
 * Builds the point, face, edge and UV arrays of the primitive shapes. Each function asks
 * CreatePolygonObject for exact element counts and then writes the arrays through cursors that the
 * Append calls move on, so the number of appended elements must match the counts requested. The
 * steps that can fail, creating the object and adding tags, come before the faces and edges are
 * written, and a failure deletes the unfinished object and answers null. A finished mesh belongs
 * to the caller.
 */
#include "geometry/primitives/primitive_meshes.h"

#include <cmath>

#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/res_string.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

// The first of six consecutive string ids, one for each entry of the face table in MakeCubeFaces.
constexpr int32_t kFaceNames = 4480;
// Stays below the int32_t maximum of 2147483647, so counts checked against it can be narrowed.
constexpr int64_t kMaxElements = 1000000000;

// A new UV tag of the object's point count, or null.
UVCoord* AddUV(SceneObject* object) {
  Tag* tag = object->MakeTag(TAG_UV, object->GetPointCount(), nullptr);
  return tag ? static_cast<UVCoord*>(tag->GetData()) : nullptr;
}

// The cursor is a copy, so the caller's own does not move. Edges that share the array must be
// written before this call, as the pyramid does.
void WriteSquareEdges(Edge* e) {
  for (int32_t i = 0; i < 4; ++i) AppendEdge(e, i, (i + 1) % 4);
}

}  // namespace

// Takes over the object: after a null answer it is already gone, and the caller must not delete it
// again.
PolygonObject* WithSmoothing(PolygonObject* object) {
  if (object && !object->SetSmoothing(1, 0.0f)) {
    object->Delete(1);
    return nullptr;
  }
  return object;
}

// The first eight pairs run round the two rings 0-3 and 4-7; the last four join each point i to i
// + 4.
void WriteBoxEdges(Edge* e) {
  static const int32_t pairs[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& p : pairs) AppendEdge(e, p[0], p[1]);
}

PolygonObject* MakeBoxMesh(const char* name, float x, float y, float z) {
  PolygonObject* box = CreatePolygonObject(name, 8, 12, 0, 6);
  if (!box) return nullptr;
  const float a = x / 2, b = y / 2, c = z / 2;
  // Points 0 to 3 run round the bottom and point i + 4 lies straight above point i, which
  // WriteBoxEdges relies on.
  Vector* p = box->GetPoints();
  p[0] = Vector(-a, -b, -c);
  p[1] = Vector(a, -b, -c);
  p[2] = Vector(a, -b, c);
  p[3] = Vector(-a, -b, c);
  p[4] = Vector(-a, b, -c);
  p[5] = Vector(a, b, -c);
  p[6] = Vector(a, b, c);
  p[7] = Vector(-a, b, c);
  // Two faces that share an edge run along it in opposite directions, which keeps all normals on
  // the same side. The bottom goes from 0 to 1, for example, and the face 0, 4, 5, 1 returns from
  // 1 to 0.
  Quadrangle* q = box->GetQuadrangles();
  AppendQuadrangle(q, 0, 1, 2, 3);
  AppendQuadrangle(q, 4, 7, 6, 5);
  AppendQuadrangle(q, 0, 4, 5, 1);
  AppendQuadrangle(q, 2, 6, 7, 3);
  AppendQuadrangle(q, 1, 5, 6, 2);
  AppendQuadrangle(q, 0, 3, 7, 4);
  WriteBoxEdges(box->GetEdges());
  return box;
}

SceneObject* MakeCubeFaces(const char* name, float e) {
  const float h = e / 2;
  struct Face {
    Vector position;
    Vector rotation;
  };
  // Each square is built round its own origin, moved out by half the edge and turned by multiples
  // of a quarter turn in radians. An entry's index also picks its name, so reordering the table
  // renames the faces.
  const Face faces[6] = {
      {{0, 0, -h}, {0, 0, 0}},          {{h, 0, 0}, {1.5707964f, 0, 0}}, {{0, 0, h}, {3.1415927f, 0, 0}},
      {{-h, 0, 0}, {4.712389f, 0, 0}}, {{0, h, 0}, {0, -1.5707964f, 0}}, {{0, -h, 0}, {0, 1.5707964f, 0}},
  };
  PolygonObject* parent = CreatePolygonObject(name, 0, 0, 0, 0);
  if (!parent) return nullptr;
  // Made from the last face to the first, each as first child, so they read in order.
  for (int32_t i = 5; i >= 0; --i) {
    PolygonObject* face = CreatePolygonObject(GetResString(kFaceNames + i), 4, 4, 0, 1);
    if (!face) {
      parent->Delete(1);  // takes the faces made so far with it
      return nullptr;
    }
    Vector* p = face->GetPoints();
    p[0] = Vector(-h, -h, 0);
    p[1] = Vector(h, -h, 0);
    p[2] = Vector(h, h, 0);
    p[3] = Vector(-h, h, 0);
    Quadrangle* q = face->GetQuadrangles();
    AppendQuadrangle(q, 3, 2, 1, 0);
    WriteSquareEdges(face->GetEdges());
    face->SetPosition(faces[i].position.x, faces[i].position.y, faces[i].position.z);
    face->SetRotation(faces[i].rotation.x, faces[i].rotation.y, faces[i].rotation.z);
    face->Update();
    // From here on the parent owns the face, so deleting the parent on a later failure is enough.
    face->InsertUnder(parent);
  }
  return parent;
}

PolygonObject* MakePyramidMesh(const char* name, float w, float t) {
  PolygonObject* pyramid = CreatePolygonObject(name, 5, 8, 4, 1);
  if (!pyramid) return nullptr;
  const float a = w / 2, b = t / 2;
  Vector* p = pyramid->GetPoints();
  p[0] = Vector(-a, -b, -a);
  p[1] = Vector(a, -b, -a);
  p[2] = Vector(a, -b, a);
  p[3] = Vector(-a, -b, a);
  p[4] = Vector(0, b, 0);
  Quadrangle* q = pyramid->GetQuadrangles();
  AppendQuadrangle(q, 0, 1, 2, 3);
  // Each side runs along its base edge against the direction of the base: the base goes from 1 to
  // 2, the triangle 1, 4, 2 from 2 back to 1.
  Triangle* tr = pyramid->GetTriangles();
  AppendTriangle(tr, 1, 4, 2);
  AppendTriangle(tr, 4, 3, 2);
  AppendTriangle(tr, 0, 3, 4);
  AppendTriangle(tr, 0, 4, 1);
  Edge* e = pyramid->GetEdges();
  // The four edges to the apex go first, as this loop moves the cursor on to where the square's
  // edges belong.
  for (int32_t i = 0; i < 4; ++i) AppendEdge(e, 4, i);
  WriteSquareEdges(e);
  return pyramid;
}

PolygonObject* MakeTorusMesh(const char* name, float R, float r, int32_t n, int32_t m) {
  // The product is taken in 64 bits: 65536 by 65536 segments give 8589934592 edges and are
  // refused, where 32 bits would wrap round to 0.
  if (n < 1 || m < 1 || 2 * int64_t(n) * m > kMaxElements) return nullptr;
  const int32_t count = n * m;
  PolygonObject* torus = CreatePolygonObject(name, count, 2 * count, 0, count);
  if (!torus) return nullptr;
  auto* uvTag = static_cast<UVTag*>(torus->MakeTag(TAG_UV, count, nullptr));
  if (!uvTag) {
    torus->Delete(1);
    return nullptr;
  }
  // The seam has no doubled points, so u and v stop one step short of 1; with n = 4, u is 0, 0.25,
  // 0.5 and 0.75. Both directions are marked cyclic.
  uvTag->xCyclic = 1;
  uvTag->yCyclic = 1;
  auto* uv = static_cast<UVCoord*>(uvTag->GetData());
  Vector* p = torus->GetPoints();
  // Starting at 1 puts the first ring one step round, not at angle 0. With n = 4 it lies at a
  // quarter turn and the last ring at a full turn, while u still begins at 0.
  for (int32_t i = 1; i <= n; ++i) {
    const double a = i * 6.28318530718 / n;
    for (int32_t j = 0; j < m; ++j) {
      const double b = j * 6.28318530718 / m;
      const double rho = R + r * std::cos(b);
      const int32_t k = (i - 1) * m + j;
      p[k] = Vector(float(rho * std::cos(a)), float(r * std::sin(b)), float(rho * std::sin(a)));
      uv[k] = {float(double(i - 1) / n), float(double(j) / m)};
    }
  }
  if (!WithSmoothing(torus)) return nullptr;
  Quadrangle* q = torus->GetQuadrangles();
  for (int32_t k = 0; k < n; ++k) {
    // The remainder leads the last ring back to the first. With n = m = 4, the face at k = 3, j =
    // 3 is 15, 12, 0, 3.
    const int32_t next = ((k + 1) % n) * m;
    for (int32_t j = 0; j < m; ++j) {
      AppendQuadrangle(q, k * m + j, k * m + (j + 1) % m, next + (j + 1) % m, next + j);
    }
  }
  Edge* e = torus->GetEdges();
  // First the n * m edges round the pipe, each ring closed by its own last edge, then those from
  // ring to ring, and finally the m edges back to ring 0: 2 * n * m in all.
  for (int32_t k = 0; k < n; ++k) {
    for (int32_t j = 0; j < m - 1; ++j) AppendEdge(e, k * m + j, k * m + j + 1);
    AppendEdge(e, m * (k + 1) - 1, m * k);
  }
  for (int32_t k = 0; k < n - 1; ++k) {
    for (int32_t j = 0; j < m; ++j) AppendEdge(e, k * m + j, (k + 1) * m + j);
  }
  for (int32_t j = 0; j < m; ++j) AppendEdge(e, (n - 1) * m + j, j);
  return torus;
}

PolygonObject* MakePlaneMesh(const char* name, float W, float D, int32_t A, int32_t B) {
  if (A < 1 || B < 1) return nullptr;
  const int64_t points = (int64_t(A) + 1) * (int64_t(B) + 1);
  const int64_t edges = int64_t(A) * (B + 1) + int64_t(B) * (A + 1);
  // Once both totals pass, A * B fits in 32 bits as well, since it is smaller than the number of
  // points.
  if (points > kMaxElements || edges > kMaxElements) return nullptr;
  PolygonObject* plane = CreatePolygonObject(name, int32_t(points), int32_t(edges), 0, A * B);
  if (!plane) return nullptr;
  UVCoord* uv = AddUV(plane);
  if (!uv) {
    plane->Delete(1);
    return nullptr;
  }
  Vector* p = plane->GetPoints();
  // Points are stored by x first, with B + 1 of them along z for each x step. For A = 2 and B = 1
  // that gives 6 points, and the two edge loops below write 3 and 4 edges, the 7 requested.
  const int32_t row = B + 1;
  for (int32_t i = 0; i <= A; ++i) {
    for (int32_t j = 0; j <= B; ++j) {
      p[i * row + j] = Vector(-W / 2 + i * W / A, 0.0f, -D / 2 + j * D / B);
      uv[i * row + j] = {float(i) / A, 1.0f - float(j) / B};
    }
  }
  // The plane has already been deleted when this fails.
  if (!WithSmoothing(plane)) return nullptr;
  Edge* e = plane->GetEdges();
  for (int32_t j = 0; j < B; ++j) {
    for (int32_t i = 0; i <= A; ++i) AppendEdge(e, i * row + j, i * row + j + 1);
  }
  for (int32_t i = 0; i < A; ++i) {
    for (int32_t j = 0; j <= B; ++j) AppendEdge(e, i * row + j, (i + 1) * row + j);
  }
  Quadrangle* q = plane->GetQuadrangles();
  for (int32_t i = 0; i < A; ++i) {
    for (int32_t j = 0; j < B; ++j) {
      AppendQuadrangle(q, i * row + j + 1, (i + 1) * row + j + 1, (i + 1) * row + j, i * row + j);
    }
  }
  return plane;
}

PolygonObject* MakeTriangleMesh(const char* name, float w, float t) {
  PolygonObject* triangle = CreatePolygonObject(name, 3, 3, 1, 0);
  // One null pointer covers both failures, so the branch below has to ask whether there is an
  // object to delete.
  UVCoord* uv = triangle ? AddUV(triangle) : nullptr;
  if (!uv) {
    if (triangle) triangle->Delete(1);
    return nullptr;
  }
  uv[0] = {-0.5f, 1.0f};
  uv[1] = {0.5f, 1.0f};
  uv[2] = {0.0f, 0.0f};
  Vector* p = triangle->GetPoints();
  p[0] = Vector(-w / 2, -t / 2, 0);
  p[1] = Vector(w / 2, -t / 2, 0);
  p[2] = Vector(0, t / 2, 0);
  Triangle* tr = triangle->GetTriangles();
  // The points start at the bottom left, so they are taken backwards to give the same turn as the
  // rectangle, whose points start at the top left.
  AppendTriangle(tr, 2, 1, 0);
  Edge* e = triangle->GetEdges();
  for (int32_t i = 0; i < 3; ++i) AppendEdge(e, i, (i + 1) % 3);
  return triangle;
}

PolygonObject* MakeRectangleMesh(const char* name, float w, float t) {
  PolygonObject* rectangle = CreatePolygonObject(name, 4, 4, 0, 1);
  UVCoord* uv = rectangle ? AddUV(rectangle) : nullptr;
  if (!uv) {
    if (rectangle) rectangle->Delete(1);
    return nullptr;
  }
  // Matches the point order below: v is 0 along the top edge and grows downwards.
  const UVCoord corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int32_t i = 0; i < 4; ++i) uv[i] = corners[i];
  Vector* p = rectangle->GetPoints();
  p[0] = Vector(-w / 2, t / 2, 0);
  p[1] = Vector(w / 2, t / 2, 0);
  p[2] = Vector(w / 2, -t / 2, 0);
  p[3] = Vector(-w / 2, -t / 2, 0);
  Quadrangle* q = rectangle->GetQuadrangles();
  AppendQuadrangle(q, 0, 1, 2, 3);
  WriteSquareEdges(rectangle->GetEdges());
  return rectangle;
}

}  // namespace vorlan
