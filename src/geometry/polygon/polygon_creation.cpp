/*
 * Creates polygon objects with their four geometry tags, changes the element counts and derives
 * the edge list from the faces. Creation deletes the half-built object on failure, whereas
 * resizing works tag by tag and stops at the first one that fails. Edge building gathers the sides
 * of all faces in a temporary array, sorts it and drops repeats before it touches the object.
 */
#include "geometry/polygon/polygon_creation.h"

#include <algorithm>

#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/memory.h"
#include "scene/element_factories.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

// The limits differ by one: a count of 1,000,000,000 can be created but is refused when resizing.
constexpr int32_t kMaxCreateCount = 1000000000;
constexpr int32_t kMaxResizeCount = 999999999;
constexpr int32_t kSidesTag = 6501;

// Resizes the first tag of the type, or makes one for a count other than 0.
int32_t ResizeTag(SceneObject* object, int32_t type, int32_t count) {
  if (Tag* tag = object->GetTag(type)) return tag->Resize(count, tag->GetCount(), nullptr);
  return count == 0 || object->MakeTag(type, count, nullptr) ? 1 : 0;
}

// Orders by a, then by b, which puts equal pairs next to each other as std::unique needs.
bool EdgeLess(const Edge& x, const Edge& y) {
  return x.a != y.a ? x.a < y.a : x.b < y.b;
}

bool SameEdge(const Edge& x, const Edge& y) {
  return x.a == y.a && x.b == y.b;
}

}  // namespace

PolygonObject* CreatePolygonObject(const char* name, int32_t points, int32_t edges, int32_t triangles,
                                   int32_t quadrangles) {
  for (int32_t count : {points, edges, triangles, quadrangles}) {
    if (count < 0 || count > kMaxCreateCount) return nullptr;
  }
  SceneObject* object = AllocObject(OBJECT_POLYGON);
  if (!object) return nullptr;
  // The cast at the end relies on this check, since AllocObject hands back a plain SceneObject.
  if (object->GetType() != OBJECT_POLYGON) {
    object->Delete(1);
    return nullptr;
  }
  object->SetName(name);
  // Each new tag goes to the front of the list, so making the points first leaves them last, in
  // the order the header promises.
  if (!object->MakeTag(TAG_POINT, points, nullptr) || !object->MakeTag(TAG_EDGE, edges, nullptr) ||
      !object->MakeTag(TAG_TRIANGLE, triangles, nullptr) || !object->MakeTag(TAG_QUADRANGLE, quadrangles, nullptr)) {
    object->Delete(1);
    return nullptr;
  }
  return static_cast<PolygonObject*>(object);
}

int32_t ResizePolygonObject(SceneObject* object, int32_t points, int32_t edges, int32_t triangles,
                            int32_t quadrangles) {
  if (!object) return 0;
  const int32_t counts[] = {points, edges, triangles, quadrangles};
  const int32_t types[] = {TAG_POINT, TAG_EDGE, TAG_TRIANGLE, TAG_QUADRANGLE};
  for (int32_t i = 0; i < 4; ++i) {
    // Tested before the range check, which would refuse -1 as a negative count.
    if (counts[i] == -1) continue;
    if (counts[i] < 0 || counts[i] > kMaxResizeCount) return 0;
    // Read before the resize, because TranslateTags needs the point count from before the change
    // as well as the new one.
    const int32_t oldCount = object->GetPointCount();
    if (!ResizeTag(object, types[i], counts[i])) return 0;
    if (i == 0 && !object->TranslateTags(counts[i], oldCount, nullptr)) return 0;
  }
  return 1;
}

int32_t BuildEdges(SceneObject* object) {
  const int32_t triangleCount = object->GetTriangles() ? object->GetTriangleCount() : 0;
  const int32_t quadrangleCount = object->GetQuadrangles() ? object->GetQuadrangleCount() : 0;
  if (triangleCount == 0 && quadrangleCount == 0) return 1;
  // Counted in 64 bits: 800,000,000 triangles have 2,400,000,000 sides, more than an int32_t
  // holds.
  const int64_t sideCount = 3 * int64_t(triangleCount) + 4 * int64_t(quadrangleCount);
  if (sideCount > kMaxCreateCount) return 0;
  auto* sides = static_cast<Edge*>(MemAllocArray(int32_t(sideCount), int32_t(sizeof(Edge)), kSidesTag));
  if (!sides) return 0;
  Edge* cursor = sides;
  const Triangle* triangles = object->GetTriangles();
  for (int32_t i = 0; i < triangleCount; ++i) {
    const Triangle& t = triangles[i];
    // AppendEdge stores the smaller index first and advances the cursor, so a side shared by two
    // faces gives the same pair whichever way each face runs.
    AppendEdge(cursor, t.a, t.b);
    AppendEdge(cursor, t.b, t.c);
    AppendEdge(cursor, t.c, t.a);
  }
  const Quadrangle* quadrangles = object->GetQuadrangles();
  for (int32_t i = 0; i < quadrangleCount; ++i) {
    const Quadrangle& q = quadrangles[i];
    AppendEdge(cursor, q.a, q.b);
    AppendEdge(cursor, q.b, q.c);
    AppendEdge(cursor, q.c, q.d);
    AppendEdge(cursor, q.d, q.a);
  }
  // Equal pairs are identical, so any sort gives the same unique list.
  std::sort(sides, cursor, EdgeLess);
  // Triangles 0, 1, 2 and 2, 1, 3 give six sides; (1, 2) occurs twice, so five edges remain.
  Edge* end = std::unique(sides, cursor, SameEdge);
  const int32_t unique = int32_t(end - sides);
  // The new tag is made before the old one goes, so a failure leaves the object as it was.
  Tag* old = object->GetTag(TAG_EDGE);
  Tag* edges = AllocTag(TAG_EDGE, unique);
  // The copy below writes whole Edge records, so the tag must have data and elements of exactly
  // that size.
  if (!edges || !edges->GetData() || edges->GetElementSize() != int32_t(sizeof(Edge))) {
    if (edges) edges->Delete(1);
    MemFree(sides);
    return 0;
  }
  std::copy(sides, end, static_cast<Edge*>(edges->GetData()));
  MemFree(sides);
  if (old) edges->SetFlags(old->GetFlags());
  object->InsertTag(edges, old);
  return 1;
}

}  // namespace vorlan
