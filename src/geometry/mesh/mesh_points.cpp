/*
 * Removes or merges points of a polygon object and renumbers whatever refers to them. Each public
 * function builds a table from old to new point numbers, with -1 for a point that goes, and hands
 * it to RemapMesh. That function builds new element and point tags beside the old ones and puts
 * them in place together at the end, so a failure on the way leaves the old mesh standing. Both
 * functions answer 1 at once for other object types and for meshes with too few points to work on.
 */
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/mesh/mesh_view.h"
#include "geometry/mesh/tag_swap.h"
#include "platform/os/sorter.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr int32_t kPointTableMemoryTag = 452461;
constexpr int32_t kPointRecordMemoryTag = 452462;

template <class Element>
constexpr int32_t CornerCount() {
  return int32_t(sizeof(Element) / sizeof(int32_t));
}

// The element through the map, or false when a corner leaves the object.
template <class Element>
bool MapElement(const Element& in, const int32_t* map, int32_t pointCount, Element* out) {
  const int32_t* from = &in.a;
  int32_t* to = &out->a;
  for (int32_t k = 0; k < CornerCount<Element>(); ++k) {
    if (from[k] < 0 || from[k] >= pointCount || map[from[k]] < 0) return false;
    to[k] = map[from[k]];
  }
  return true;
}

template <class Element>
int32_t CountMapped(const Element* elements, int32_t count, const int32_t* map, int32_t pointCount) {
  // The same test decides here and when the new tag is filled, so the new tag is sized for the
  // elements that are kept.
  int32_t kept = 0;
  Element scratch;
  for (int32_t i = 0; i < count; ++i) kept += MapElement(elements[i], map, pointCount, &scratch) ? 1 : 0;
  return kept;
}

template <class Element>
bool MakeMapped(TagSwap& swap, int32_t type, const Element* elements, int32_t count, const int32_t* map,
                int32_t pointCount) {
  Element* out = swap.Make<Element>(type, CountMapped(elements, count, map, pointCount));
  if (!out) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (MapElement(elements[i], map, pointCount, out)) ++out;
  }
  return true;
}

// Elements take their corners through elementMap (an element on a corner
// mapped to -1 goes); point i moves to pointTable[i] unless that is -1, and
// the tags that follow the points move with them.
int32_t RemapMesh(SceneObject* object, const int32_t* elementMap, const int32_t* pointTable, int32_t newCount) {
  const MeshView mesh = ViewMesh(object);
  TagSwap swap(object);
  if (!MakeMapped(swap, TAG_QUADRANGLE, mesh.quadrangles, mesh.quadrangleCount, elementMap, mesh.pointCount) ||
      !MakeMapped(swap, TAG_TRIANGLE, mesh.triangles, mesh.triangleCount, elementMap, mesh.pointCount) ||
      !MakeMapped(swap, TAG_EDGE, mesh.edges, mesh.edgeCount, elementMap, mesh.pointCount)) {
    return 0;
  }
  // The mesh view still refers to the old tags here, so everything must be read from it before
  // Commit.
  Vector* points = swap.Make<Vector>(TAG_POINT, newCount);
  if (!points || !swap.FollowPoints(newCount, mesh.pointCount, pointTable)) return 0;
  for (int32_t i = 0; i < mesh.pointCount; ++i) {
    // Entries other than -1 have to lie below newCount, the size of the new array.
    if (pointTable[i] >= 0) points[pointTable[i]] = mesh.points[i];
  }
  swap.Commit();
  object->Update();
  return 1;
}

struct PointRecord {
  int32_t index;
  float x;
  float y;
  float z;
};

bool SamePlace(const PointRecord& a, const PointRecord& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// By x, then y, then z, as exact reals.
class PointOrder : public Sorter {
 public:
  int32_t Compare(const void* a, const void* b) override {
    const auto* p = static_cast<const PointRecord*>(a);
    const auto* q = static_cast<const PointRecord*>(b);
    if (int32_t c = CompareReal(p->x, q->x)) return c;
    if (int32_t c = CompareReal(p->y, q->y)) return c;
    return CompareReal(p->z, q->z);
  }

 private:
  static int32_t CompareReal(float a, float b) {
    if (a > b) return 1;
    return a != b ? -1 : 0;
  }
};

}  // namespace

int32_t DeleteUnusedPoints(SceneObject* object) {
  if (!IsPolygonMesh(object)) return 1;
  const MeshView mesh = ViewMesh(object);
  if (mesh.pointCount == 0) return 1;
  MeshScratch<int32_t> table(mesh.pointCount, kPointTableMemoryTag);
  if (!table.get()) return 0;
  // In this table -1 means unused and 0 means used, until the numbering below replaces the zeros.
  for (int32_t i = 0; i < mesh.pointCount; ++i) table[i] = -1;
  auto mark = [&](const int32_t* corners, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
      if (corners[k] >= 0 && corners[k] < mesh.pointCount) table[corners[k]] = 0;
    }
  };
  // Edges are not asked: a point that only an edge touches counts as unused and takes the edge
  // with it.
  for (int32_t i = 0; i < mesh.triangleCount; ++i) mark(&mesh.triangles[i].a, 3);
  for (int32_t i = 0; i < mesh.quadrangleCount; ++i) mark(&mesh.quadrangles[i].a, 4);
  int32_t kept = 0;
  for (int32_t i = 0; i < mesh.pointCount; ++i) {
    // Numbers rise with the old index, so the points kept stay in order. With 5 points and the one
    // triangle (0, 2, 3) the table ends as 0, -1, 1, 2, -1 and kept as 3.
    if (table[i] == 0) table[i] = kept++;
  }
  // One table serves both purposes, since a removed point has no substitute for its elements to
  // move to.
  return RemapMesh(object, table.get(), table.get(), kept);
}

// Sorting brings equal points side by side, so that comparing neighbours finds every run. Two
// tables are then needed: one moves the surviving points, the other also sends the corners of
// merged points to their survivor.
int32_t OptimisePoints(SceneObject* object) {
  if (!IsPolygonMesh(object)) return 1;
  const MeshView mesh = ViewMesh(object);
  if (mesh.pointCount <= 1) return 1;
  MeshScratch<PointRecord> records(mesh.pointCount, kPointRecordMemoryTag);
  MeshScratch<int32_t> representative(mesh.pointCount, kPointTableMemoryTag);
  MeshScratch<int32_t> table(mesh.pointCount, kPointTableMemoryTag);
  MeshScratch<int32_t> elementMap(mesh.pointCount, kPointTableMemoryTag);
  if (!records.get() || !representative.get() || !table.get() || !elementMap.get()) return 0;
  for (int32_t i = 0; i < mesh.pointCount; ++i) {
    const Vector& p = mesh.points[i];
    records[i] = PointRecord{i, p.x, p.y, p.z};
  }
  PointOrder order;
  order.Sort(records.get(), mesh.pointCount, int32_t(sizeof(PointRecord)));
  // Each run of equal coordinates stands for its first point in sorted order.
  int32_t current = records[0].index;
  for (int32_t i = 0; i < mesh.pointCount; ++i) {
    // Compared with the previous record, which is enough because equal coordinates are adjacent
    // after the sort.
    if (i > 0 && !SamePlace(records[i], records[i - 1])) current = records[i].index;
    representative[records[i].index] = current;
    table[records[i].index] = -1;
  }
  for (int32_t i = 0; i < mesh.pointCount; ++i) {
    if (representative[i] == i) table[i] = 0;
  }
  int32_t kept = 0;
  // Numbering goes by old index, not by sorted position, so survivors keep their old order.
  for (int32_t i = 0; i < mesh.pointCount; ++i) {
    if (table[i] == 0) table[i] = kept++;
  }
  // If points 1 and 3 are equal and 1 stands for both, table[3] is -1 but elementMap[3] is
  // table[1], so corners on 3 move to 1.
  for (int32_t i = 0; i < mesh.pointCount; ++i) elementMap[i] = table[representative[i]];
  return RemapMesh(object, elementMap.get(), table.get(), kept);
}

}  // namespace vorlan
