/*
 * One step splits each triangle and each quadrangle into four of its kind. The new point list
 * holds the old points, then one midpoint per edge, then one centre per quadrangle, so an index
 * follows from p, e and the element's number; FillMeans and the loops in SubdivideOnce must agree
 * on this order. New arrays are filled through a TagSwap and replace the old ones only at Commit,
 * after every side has found its midpoint. The count functions work out the sizes beforehand, for
 * one step or for several.
 */
#include "geometry/functions/subdivide.h"

#include "geometry/functions/object_walk.h"
#include "geometry/mesh/mesh_append.h"
#include "geometry/mesh/mesh_bounds.h"
#include "geometry/mesh/mesh_view.h"
#include "geometry/mesh/tag_swap.h"
#include "platform/os/sorter.h"
#include "scene/scene_object.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kMidpointRecordMemoryTag = 452480;

struct UVWCoord {
  float u, v, w;
};

// An edge's points, smaller first, and the index of its new midpoint.
struct Midpoint {
  int32_t a;
  int32_t b;
  int32_t point;
};

class MidpointOrder : public Sorter {
 public:
  // Orders by a, then by b, and leaves point out, so a search key needs only the two ends.
  // Comparing instead of subtracting cannot overflow.
  int32_t Compare(const void* x, const void* y) override {
    const auto* p = static_cast<const Midpoint*>(x);
    const auto* q = static_cast<const Midpoint*>(y);
    if (p->a != q->a) return p->a < q->a ? -1 : 1;
    if (p->b != q->b) return p->b < q->b ? -1 : 1;
    return 0;
  }
};

// Per-point values (points, UV, UVW) of the new mesh: the old ones first, then
// one mean per edge and one per quadrangle.
template <class Value>
void FillMeans(Value* out, const Value* old, const MeshView& mesh) {
  // Value must consist of floats alone, as it is read as an array of them: UVWCoord gives 3.
  constexpr int32_t kFloats = int32_t(sizeof(Value) / sizeof(float));
  auto at = [&](int32_t i) {
    // An index outside the points yields null and counts as 0 in the sum, while the weight stays
    // the same: 2, 4, 6 and a bad corner give 12 * 0.25 = 3.
    return reinterpret_cast<const float*>(i >= 0 && i < mesh.pointCount ? &old[i] : nullptr);
  };
  auto mean = [&](float* to, const int32_t* corners, int32_t count, float weight) {
    for (int32_t k = 0; k < kFloats; ++k) {
      float sum = 0.0f;
      for (int32_t c = 0; c < count; ++c) {
        const float* from = at(corners[c]);
        sum += from ? from[k] : 0.0f;
      }
      to[k] = sum * weight;
    }
  };
  for (int32_t i = 0; i < mesh.pointCount; ++i) out[i] = old[i];
  for (int32_t i = 0; i < mesh.edgeCount; ++i) {
    // Starts at a and reads on into b, so the two must lie next to each other in Edge; the same
    // goes for a to d of a quadrangle below.
    mean(reinterpret_cast<float*>(&out[mesh.pointCount + i]), &mesh.edges[i].a, 2, 0.5f);
  }
  const int32_t first = mesh.pointCount + mesh.edgeCount;
  for (int32_t k = 0; k < mesh.quadrangleCount; ++k) {
    mean(reinterpret_cast<float*>(&out[first + k]), &mesh.quadrangles[k].a, 4, 0.25f);
  }
}

// The first tag of the type when it holds one element per point, else null.
Tag* MatchingTag(SceneObject* object, int32_t type, int32_t points) {
  Tag* tag = object->GetTag(type);
  return tag && tag->GetCount() == points && tag->GetData() ? tag : nullptr;
}

// Looks up midpoints by side. The records are borrowed, must outlive this object and must already
// be sorted by MidpointOrder.
class SideLookup {
 public:
  SideLookup(Midpoint* records, int32_t count) : records_(records), count_(count) {}
  // The midpoint of the side, or -1 when no edge runs there.
  int32_t Find(int32_t a, int32_t b) {
    // The smaller point goes first, as in the records: neighbouring polygons run along their
    // common edge in opposite directions, and 7, 3 must find the same midpoint as 3, 7.
    const Midpoint key{a < b ? a : b, a < b ? b : a, 0};
    const auto* found = static_cast<const Midpoint*>(order_.Find(&key, records_, count_, int32_t(sizeof key)));
    return found ? found->point : -1;
  }

 private:
  MidpointOrder order_;
  Midpoint* records_;
  int32_t count_;
};

}  // namespace

ElementCounts SubdividedCounts(const ElementCounts& c) {
  ElementCounts next;
  next.points = c.points + c.quadrangles + c.edges;
  // Each edge becomes two halves, a triangle gains 3 inner edges and a quadrangle 4. A cube with 8
  // points, 12 edges and 6 quadrangles gets 26 points, 24 + 24 = 48 edges and 24 quadrangles.
  next.edges = 4 * c.quadrangles + 3 * c.triangles + 2 * c.edges;
  next.triangles = 4 * c.triangles;
  next.quadrangles = 4 * c.quadrangles;
  return next;
}

bool CountsWithinBound(const ElementCounts& c) {
  return c.points <= kMaxMeshElements && c.edges <= kMaxMeshElements && c.triangles <= kMaxMeshElements &&
         c.quadrangles <= kMaxMeshElements;
}

bool SubdivisionsFit(ElementCounts counts, int32_t steps) {
  for (int32_t i = 0; i < steps; ++i) {
    counts = SubdividedCounts(counts);
    // Checking after every step ends the loop at the first excess, before the counts are
    // multiplied again. With no steps the answer is true.
    if (!CountsWithinBound(counts)) return false;
  }
  return true;
}

bool TreeSubdivisionsFit(SceneObject* root, int32_t steps) {
  return WalkObjects(root, [steps](SceneObject* object) {
    // Objects without a mesh do not limit the steps; 1 keeps the walk going, and the first mesh
    // that grows too large ends it with 0.
    if (!IsPolygonMesh(object)) return 1;
    const MeshView mesh = ViewMesh(object);
    const ElementCounts counts{mesh.pointCount, mesh.edgeCount, mesh.triangleCount, mesh.quadrangleCount};
    return SubdivisionsFit(counts, steps) ? 1 : 0;
  }) != 0;
}

int32_t SubdivideOnce(SceneObject* object) {
  if (!object) return 0;
  const MeshView mesh = ViewMesh(object);
  const int32_t p = mesh.pointCount, e = mesh.edgeCount, t = mesh.triangleCount, q = mesh.quadrangleCount;
  // Nothing to split counts as success and leaves the object as it is.
  if (p == 0 || t + q == 0) return 1;
  // Every side of every polygon lacks its edge: nothing could be subdivided.
  if (e == 0) return 0;
  const ElementCounts made = SubdividedCounts({p, e, t, q});
  // Must come before the casts to int32_t below.
  if (!CountsWithinBound(made)) return 0;
  const int32_t points = int32_t(made.points);

  // Looked up while the object still has its old tags. Comparing old with used at the end tells
  // which tag was not replaced.
  Tag* oldUV = object->GetTag(TAG_UV);
  Tag* oldUVW = object->GetTag(TAG_UVW);
  Tag* usedUV = MatchingTag(object, TAG_UV, p);
  Tag* usedUVW = MatchingTag(object, TAG_UVW, p);

  MeshScratch<Midpoint> midpoints(e, kMidpointRecordMemoryTag);
  if (!midpoints.get()) return 0;
  TagSwap swap(object);
  auto* quadrangles = swap.Make<Quadrangle>(TAG_QUADRANGLE, int32_t(made.quadrangles));
  // A null at any link of this chain ends in the return 0 below. It therefore relies on Make
  // giving a non-null result for 0 elements too, as a mesh of triangles alone asks for 0
  // quadrangles.
  auto* triangles = quadrangles ? swap.Make<Triangle>(TAG_TRIANGLE, int32_t(made.triangles)) : nullptr;
  // An edge from a point to itself (a degenerate side) has two equal halves: one is kept.
  int32_t selfEdges = 0;
  for (int32_t i = 0; i < e; ++i) selfEdges += mesh.edges[i].a == mesh.edges[i].b;
  // The size has to equal the number of AppendEdge calls below: 2 per edge less one per self edge,
  // 3 per triangle and 4 per quadrangle.
  auto* edges = triangles ? swap.Make<Edge>(TAG_EDGE, int32_t(made.edges) - selfEdges) : nullptr;
  auto* newPoints = edges ? swap.Make<Vector>(TAG_POINT, points) : nullptr;
  if (!newPoints) return 0;
  if (usedUV) {
    auto* uv = swap.Make<UVCoord>(TAG_UV, points);
    auto* from = dynamic_cast<UVTag*>(usedUV);
    // GetLast has to follow its Make directly, before another tag is made.
    auto* to = dynamic_cast<UVTag*>(swap.GetLast());
    if (!uv || !from || !to) return 0;
    to->xCyclic = from->xCyclic;
    to->yCyclic = from->yCyclic;
    FillMeans(uv, static_cast<const UVCoord*>(usedUV->GetData()), mesh);
  }
  if (usedUVW) {
    auto* uvw = swap.Make<UVWCoord>(TAG_UVW, points);
    if (!uvw) return 0;
    FillMeans(uvw, static_cast<const UVWCoord*>(usedUVW->GetData()), mesh);
  }
  FillMeans(newPoints, mesh.points, mesh);

  // Halved edges, and each side's midpoint for the polygons to find.
  for (int32_t i = 0; i < e; ++i) {
    const Edge& edge = mesh.edges[i];
    AppendEdge(edges, edge.a, p + i);
    if (edge.b != edge.a) AppendEdge(edges, edge.b, p + i);
    // The index is stored in the record because sorting breaks the link between a record's
    // position and its edge.
    midpoints[i] = {edge.a < edge.b ? edge.a : edge.b, edge.a < edge.b ? edge.b : edge.a, p + i};
  }
  MidpointOrder().Sort(midpoints.get(), e, int32_t(sizeof(Midpoint)));
  SideLookup sides(midpoints.get(), e);

  for (int32_t i = 0; i < t; ++i) {
    const Triangle& tri = mesh.triangles[i];
    const int32_t ab = sides.Find(tri.a, tri.b), bc = sides.Find(tri.b, tri.c), ca = sides.Find(tri.c, tri.a);
    // A side without an edge ends the step before Commit, so a half-filled mesh never reaches the
    // object.
    if (ab < 0 || bc < 0 || ca < 0) return 0;
    AppendEdge(edges, ab, bc);
    AppendEdge(edges, bc, ca);
    AppendEdge(edges, ca, ab);
    // Three corner triangles and the middle one, all running round the same way as the old one.
    // With p = 3 and edges 0-1, 1-2, 2-0, triangle 0, 1, 2 becomes 0, 3, 5 and 1, 4, 3 and 2, 5, 4
    // and 3, 4, 5.
    AppendTriangle(triangles, tri.a, ab, ca);
    AppendTriangle(triangles, tri.b, bc, ab);
    AppendTriangle(triangles, tri.c, ca, bc);
    AppendTriangle(triangles, ab, bc, ca);
  }
  for (int32_t k = 0; k < q; ++k) {
    const Quadrangle& quad = mesh.quadrangles[k];
    // The centre that FillMeans put behind the midpoints; the first one of the cube is 8 + 12 + 0
    // = 20.
    const int32_t z = p + e + k;
    const int32_t ab = sides.Find(quad.a, quad.b), bc = sides.Find(quad.b, quad.c);
    const int32_t cd = sides.Find(quad.c, quad.d), da = sides.Find(quad.d, quad.a);
    if (ab < 0 || bc < 0 || cd < 0 || da < 0) return 0;
    AppendEdge(edges, ab, z);
    AppendEdge(edges, bc, z);
    AppendEdge(edges, cd, z);
    AppendEdge(edges, da, z);
    // Each new quadrangle starts at an old corner and passes through the centre as its third
    // point, which keeps the direction of the old one.
    AppendQuadrangle(quadrangles, quad.a, ab, z, da);
    AppendQuadrangle(quadrangles, quad.b, bc, z, ab);
    AppendQuadrangle(quadrangles, quad.c, cd, z, bc);
    AppendQuadrangle(quadrangles, quad.d, da, z, cd);
  }
  // The mesh view was taken from the old arrays, so it must not be read from here on.
  swap.Commit();
  // A UV or UVW tag that did not fit the points cannot follow them: it goes.
  if (oldUV && oldUV != usedUV) oldUV->Delete(1);
  if (oldUVW && oldUVW != usedUVW) oldUVW->Delete(1);
  return 1;
}

}  // namespace vorlan
