/*
 * Splits every quadrangle of a polygon mesh along its a-c diagonal into two triangles and adds an
 * edge for each diagonal that has none yet. The missing edges are counted before anything is
 * built, because the new edge array is made at its final size. The new arrays are filled from the
 * old ones inside a TagSwap and replace them only in Commit, so each return of 0 leaves the object
 * as it was.
 */
#include <algorithm>

#include "geometry/mesh/mesh_append.h"
#include "geometry/mesh/mesh_bounds.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/mesh/mesh_view.h"
#include "geometry/mesh/tag_swap.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr int32_t kSideRecordMemoryTag = 452468;
constexpr int32_t kNewDiagonalMemoryTag = 452469;

// An edge or a quadrangle's diagonal, smaller point first; owner -1 for an
// edge the object holds, else the quadrangle's index.
struct SideRecord {
  int32_t a;
  int32_t b;
  int32_t owner;
};

bool SideLess(const SideRecord& x, const SideRecord& y) {
  if (x.a != y.a) return x.a < y.a;
  if (x.b != y.b) return x.b < y.b;
  return x.owner < y.owner;
}

SideRecord MakeSide(int32_t a, int32_t b, int32_t owner) {
  return a < b ? SideRecord{a, b, owner} : SideRecord{b, a, owner};
}

// Marks the quadrangles whose diagonal is neither an edge already nor the
// diagonal of an earlier quadrangle, so every side keeps one edge record;
// the count of marks, or -1 when memory runs out.
int32_t MarkNewDiagonals(const MeshView& mesh, uint8_t* isNew) {
  const int64_t count = int64_t(mesh.edgeCount) + mesh.quadrangleCount;
  MeshScratch<SideRecord> sides(count, kSideRecordMemoryTag);
  if (!sides.get()) return -1;
  for (int32_t i = 0; i < mesh.edgeCount; ++i) sides[i] = MakeSide(mesh.edges[i].a, mesh.edges[i].b, -1);
  for (int32_t k = 0; k < mesh.quadrangleCount; ++k) {
    sides[mesh.edgeCount + k] = MakeSide(mesh.quadrangles[k].a, mesh.quadrangles[k].c, k);
  }
  // Owner -1 sorts ahead of the quadrangle indices, so an existing edge heads its run of equal
  // sides and blocks the diagonals behind it. With edge 2-5 and quadrangles 0 and 3 both crossing
  // from 5 to 2, the run is (2,5,-1), (2,5,0), (2,5,3) and nothing is marked; without the edge
  // only quadrangle 0 is.
  std::sort(sides.get(), sides.get() + count, SideLess);
  int32_t marked = 0;
  for (int64_t i = 0; i < count; ++i) {
    const SideRecord& s = sides[i];
    const bool first = i == 0 || sides[i - 1].a != s.a || sides[i - 1].b != s.b;
    if (first && s.owner >= 0) {
      isNew[s.owner] = 1;
      ++marked;
    }
  }
  return marked;
}

}  // namespace

int32_t TriangulatePolygons(SceneObject* object) {
  if (!IsPolygonMesh(object)) return 1;
  const MeshView mesh = ViewMesh(object);
  if (mesh.quadrangleCount == 0) return 1;
  if (!TriangulateFits(mesh.edgeCount, mesh.triangleCount, mesh.quadrangleCount)) return 0;
  MeshScratch<uint8_t> isNew(mesh.quadrangleCount, kNewDiagonalMemoryTag);
  if (!isNew.get()) return 0;
  std::fill(isNew.get(), isNew.get() + mesh.quadrangleCount, uint8_t(0));
  const int32_t diagonals = MarkNewDiagonals(mesh, isNew.get());
  if (diagonals < 0) return 0;
  TagSwap swap(object);
  // With zero elements the pointer only reports success; the call is what puts the old quadrangle
  // tag among the replaced ones.
  if (!swap.Make<Quadrangle>(TAG_QUADRANGLE, 0)) return 0;
  Triangle* triangle = swap.Make<Triangle>(TAG_TRIANGLE, mesh.triangleCount + 2 * mesh.quadrangleCount);
  if (!triangle) return 0;
  Edge* edge = swap.Make<Edge>(TAG_EDGE, mesh.edgeCount + diagonals);
  if (!edge) return 0;
  edge = std::copy(mesh.edges, mesh.edges + mesh.edgeCount, edge);
  triangle = std::copy(mesh.triangles, mesh.triangles + mesh.triangleCount, triangle);
  for (int32_t i = 0; i < mesh.quadrangleCount; ++i) {
    const Quadrangle& q = mesh.quadrangles[i];
    if (isNew[i]) AppendEdge(edge, q.a, q.c);
    AppendTriangle(triangle, q.a, q.b, q.c);
    AppendTriangle(triangle, q.a, q.c, q.d);
  }
  // Commit deletes the replaced tags, so all reading through mesh has to be done by now.
  swap.Commit();
  return 1;
}

}  // namespace vorlan
