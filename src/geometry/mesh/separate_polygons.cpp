/*
 * Gives each triangle and quadrangle its own corner points, so that polygons no longer share
 * points or edges. The old arrays are read through a MeshView while the new ones are filled inside
 * a TagSwap. The object keeps its old tags until Commit, which is why the view stays readable
 * during both loops.
 */
#include "geometry/mesh/mesh_append.h"
#include "geometry/mesh/mesh_bounds.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/mesh/mesh_view.h"
#include "geometry/mesh/tag_swap.h"
#include "scene/scene_object.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

// A UV or UVW tag's value of a corner, zero for a corner the tag lacks.
template <class Value>
Value ValueAt(const Tag* tag, int32_t index) {
  // The tag itself must not be null: WriteCorners asks only when the new array exists, and that is
  // made only for an old tag.
  const auto* values = static_cast<const Value*>(const_cast<Tag*>(tag)->GetData());
  return values && index >= 0 && index < tag->GetCount() ? values[index] : Value{};
}

struct UVWCoord {
  float u;
  float v;
  float w;
};

// The new arrays; uv and uvw only when the object had the old tags.
struct SeparateOutput {
  Vector* points;
  Edge* edges;
  UVCoord* uv;
  UVWCoord* uvw;
};

void WriteCorners(const MeshView& mesh, Tag* uvTag, Tag* uvwTag, const int32_t* corners, int32_t count,
                  int32_t first, SeparateOutput& out) {
  for (int32_t k = 0; k < count; ++k) {
    out.points[first + k] = mesh.PointAt(corners[k]);
    if (out.uv) out.uv[first + k] = ValueAt<UVCoord>(uvTag, corners[k]);
    if (out.uvw) out.uvw[first + k] = ValueAt<UVWCoord>(uvwTag, corners[k]);
  }
  // A polygon has as many edges as corners, so one count sizes both arrays. A triangle starting at
  // 6 gets 6-7, 7-8 and 6-8.
  AppendEdge(out.edges, first, first + 1);
  AppendEdge(out.edges, first + 1, first + 2);
  if (count == 4) AppendEdge(out.edges, first + 2, first + 3);
  AppendEdge(out.edges, first, first + count - 1);
}

}  // namespace

int32_t SeparatePolygons(SceneObject* object) {
  if (!IsPolygonMesh(object)) return 1;
  const MeshView mesh = ViewMesh(object);
  // This check has to precede the sum below, which could otherwise overflow int32_t.
  if (!SeparateFits(mesh.triangleCount, mesh.quadrangleCount)) return 0;
  const int32_t count = 3 * mesh.triangleCount + 4 * mesh.quadrangleCount;
  Tag* oldUV = object->GetTag(TAG_UV);
  Tag* oldUVW = object->GetTag(TAG_UVW);
  TagSwap swap(object);
  auto* quadrangles = swap.Make<Quadrangle>(TAG_QUADRANGLE, mesh.quadrangleCount);
  auto* triangles = quadrangles ? swap.Make<Triangle>(TAG_TRIANGLE, mesh.triangleCount) : nullptr;
  SeparateOutput out{};
  out.edges = triangles ? swap.Make<Edge>(TAG_EDGE, count) : nullptr;
  out.points = out.edges ? swap.Make<Vector>(TAG_POINT, count) : nullptr;
  // From here on a return of 0 leaves the object as it was, because the swap's destructor deletes
  // the tags made so far.
  if (!out.points) return 0;
  if (oldUV) {
    out.uv = swap.Make<UVCoord>(TAG_UV, count);
    auto* uvFrom = dynamic_cast<UVTag*>(oldUV);
    auto* uvTo = dynamic_cast<UVTag*>(swap.GetLast());
    if (!out.uv || !uvFrom || !uvTo) return 0;
    uvTo->xCyclic = uvFrom->xCyclic;
    uvTo->yCyclic = uvFrom->yCyclic;
  }
  if (oldUVW && !(out.uvw = swap.Make<UVWCoord>(TAG_UVW, count))) return 0;
  if (!swap.FollowPoints(count, mesh.pointCount, nullptr)) return 0;
  for (int32_t i = 0; i < mesh.triangleCount; ++i) {
    WriteCorners(mesh, oldUV, oldUVW, &mesh.triangles[i].a, 3, 3 * i, out);
    AppendTriangle(triangles, 3 * i, 3 * i + 1, 3 * i + 2);
  }
  for (int32_t i = 0; i < mesh.quadrangleCount; ++i) {
    // Quadrangle corners follow all triangle corners: with 2 triangles, quadrangle 1 starts at 6 +
    // 4 = 10 and owns points 10 to 13.
    const int32_t s = 3 * mesh.triangleCount + 4 * i;
    WriteCorners(mesh, oldUV, oldUVW, &mesh.quadrangles[i].a, 4, s, out);
    AppendQuadrangle(quadrangles, s, s + 1, s + 2, s + 3);
  }
  swap.Commit();
  return 1;
}

}  // namespace vorlan
