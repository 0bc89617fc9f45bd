/*
 * Removes degenerate and duplicate polygons from a mesh, keeping the usable halves of degenerate
 * quadrangles as triangles. Clean copies the surviving polygons into records, sorts these so that
 * duplicates become neighbours, counts the distinct ones and writes one of each into new tags that
 * replace the old ones on commit. The two public functions differ only in whether polygons without
 * area count as degenerate.
 */
#include <algorithm>

#include "geometry/mesh/mesh_bounds.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/mesh/mesh_view.h"
#include "geometry/mesh/tag_swap.h"
#include "platform/os/sorter.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr int32_t kTriangleRecordMemoryTag = 452463;
constexpr int32_t kQuadrangleRecordMemoryTag = 452464;

// A polygon's corners as stored beside the same corners sorted ascending; the
// sorted ones find duplicates whatever the orientation or starting corner.
template <int32_t N>
struct PolygonRecord {
  int32_t sorted[N];
  int32_t stored[N];
};

template <int32_t N>
PolygonRecord<N> MakeRecord(const int32_t* corners) {
  PolygonRecord<N> record;
  std::copy(corners, corners + N, record.stored);
  std::copy(corners, corners + N, record.sorted);
  std::sort(record.sorted, record.sorted + N);
  return record;
}

template <int32_t N>
class SortedCornerOrder : public Sorter {
 public:
  // Only the sorted corners are compared: (7, 2, 5) and (5, 7, 2) both sort to 2, 5, 7 and are
  // equal. Quadrangles that join the same four corners in a different order are equal too.
  int32_t Compare(const void* a, const void* b) override {
    const auto* p = static_cast<const PolygonRecord<N>*>(a);
    const auto* q = static_cast<const PolygonRecord<N>*>(b);
    for (int32_t k = 0; k < N; ++k) {
      if (p->sorted[k] != q->sorted[k]) return p->sorted[k] < q->sorted[k] ? -1 : 1;
    }
    return 0;
  }
};

bool AnyTwoEqual(const int32_t* corners, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t j = i + 1; j < count; ++j) {
      if (corners[i] == corners[j]) return true;
    }
  }
  return false;
}

bool MissingCorner(const MeshView& mesh, int32_t a, int32_t b, int32_t c) {
  for (int32_t index : {a, b, c}) {
    if (index < 0 || index >= mesh.pointCount) return true;
  }
  return false;
}

// A triangle without area in single precision; a corner the object lacks
// makes it degenerate as well.
bool FlatTriangle(const MeshView& mesh, int32_t a, int32_t b, int32_t c) {
  // Must come first, as the corners index the point array below.
  if (MissingCorner(mesh, a, b, c)) return true;
  Vector u;
  Vector v;
  Vector n;
  VectorCross(n, VectorSub(u, mesh.points[c], mesh.points[a]), VectorSub(v, mesh.points[b], mesh.points[a]));
  // The test is for exact zero, so a very thin triangle stays as long as its cross product keeps
  // any nonzero component.
  return n.x == 0.0f && n.y == 0.0f && n.z == 0.0f;
}

// Without flat, only a repeated corner or one the object lacks makes a
// polygon degenerate.
bool DegenerateTriangle(const MeshView& mesh, const Triangle& t, bool flat) {
  return AnyTwoEqual(&t.a, 3) ||
         (flat ? FlatTriangle(mesh, t.a, t.b, t.c) : MissingCorner(mesh, t.a, t.b, t.c));
}

// One bad half is enough to make the quadrangle degenerate; Clean then looks at the halves again
// to save the good one. They are cut along the diagonal from a to c, and Clean must cut the same
// way.
bool DegenerateQuadrangle(const MeshView& mesh, const Quadrangle& q, bool flat) {
  return AnyTwoEqual(&q.a, 4) || DegenerateTriangle(mesh, Triangle{q.a, q.b, q.c}, flat) ||
         DegenerateTriangle(mesh, Triangle{q.a, q.c, q.d}, flat);
}

// Sorts the records and counts the runs of equal sorted corners.
template <int32_t N>
int32_t SortAndCountDistinct(PolygonRecord<N>* records, int32_t count) {
  SortedCornerOrder<N> order;
  order.Sort(records, count, int32_t(sizeof(PolygonRecord<N>)));
  int32_t distinct = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Equal records are adjacent after the sort, so comparing with the previous one finds each
    // start of a run.
    if (i == 0 || order.Compare(&records[i], &records[i - 1]) != 0) ++distinct;
  }
  return distinct;
}

// The first polygon of every run, with its stored corners.
template <int32_t N, class Element>
void WriteDistinct(const PolygonRecord<N>* records, int32_t count, Element* out) {
  // Needs the records still sorted, and skips by the same comparison that SortAndCountDistinct
  // counts by, so it fills exactly the room made for it. The output follows the sorted corners,
  // not the old polygon order.
  SortedCornerOrder<N> order;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0 && order.Compare(&records[i], &records[i - 1]) == 0) continue;
    std::copy(records[i].stored, records[i].stored + N, &out->a);
    ++out;
  }
}

int32_t Clean(SceneObject* object, bool flat) {
  if (!IsPolygonMesh(object)) return 1;
  const MeshView mesh = ViewMesh(object);
  // Room for every triangle and both halves of every quadrangle.
  const int64_t triangleRoom = int64_t(mesh.triangleCount) + 2 * int64_t(mesh.quadrangleCount);
  MeshScratch<PolygonRecord<3>> triangles(triangleRoom, kTriangleRecordMemoryTag);
  MeshScratch<PolygonRecord<4>> quadrangles(mesh.quadrangleCount, kQuadrangleRecordMemoryTag);
  if (!triangles.get() || !quadrangles.get()) return 0;
  int32_t triangleCount = 0;
  int32_t quadrangleCount = 0;
  for (int32_t i = 0; i < mesh.triangleCount; ++i) {
    const Triangle& t = mesh.triangles[i];
    if (!DegenerateTriangle(mesh, t, flat)) triangles[triangleCount++] = MakeRecord<3>(&t.a);
  }
  for (int32_t i = 0; i < mesh.quadrangleCount; ++i) {
    const Quadrangle& q = mesh.quadrangles[i];
    if (!DegenerateQuadrangle(mesh, q, flat)) {
      quadrangles[quadrangleCount++] = MakeRecord<4>(&q.a);
      continue;
    }
    // Quadrangle (0, 1, 2, 2) leaves triangle (0, 1, 2) and loses (0, 2, 2). With (0, 1, 2, 1)
    // both halves may pass, but they share their sorted corners and end up as one triangle.
    for (const Triangle& t : {Triangle{q.a, q.b, q.c}, Triangle{q.a, q.c, q.d}}) {
      if (!DegenerateTriangle(mesh, t, flat)) triangles[triangleCount++] = MakeRecord<3>(&t.a);
    }
  }
  const int32_t distinctTriangles = SortAndCountDistinct(triangles.get(), triangleCount);
  const int32_t distinctQuadrangles = SortAndCountDistinct(quadrangles.get(), quadrangleCount);
  // Nothing removed: the old tags stay, and with them the polygon order.
  if (distinctTriangles == mesh.triangleCount && distinctQuadrangles == mesh.quadrangleCount) return 1;
  if (!CleanFits(distinctTriangles, distinctQuadrangles)) return 0;
  TagSwap swap(object);
  auto* newQuadrangles = swap.Make<Quadrangle>(TAG_QUADRANGLE, distinctQuadrangles);
  auto* newTriangles = newQuadrangles ? swap.Make<Triangle>(TAG_TRIANGLE, distinctTriangles) : nullptr;
  // The triangles are only made once the quadrangles succeeded, so this one test covers both.
  if (!newTriangles) return 0;
  WriteDistinct(quadrangles.get(), quadrangleCount, newQuadrangles);
  WriteDistinct(triangles.get(), triangleCount, newTriangles);
  swap.Commit();
  return 1;
}

}  // namespace

// A quadrangle whose d lies on the line through a and c, for instance, comes out as the triangle
// (a, b, c).
int32_t CleanPolygons(SceneObject* object) { return Clean(object, true); }

// Polygons without area stay here if their corners are distinct and exist; duplicates still go.
int32_t CleanRepeatedPolygons(SceneObject* object) { return Clean(object, false); }

}  // namespace vorlan
