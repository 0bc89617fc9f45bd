#include <algorithm>

#include "geometry/mesh/mesh_append.h"
#include "geometry/mesh/mesh_bounds.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/mesh/mesh_view.h"
#include "geometry/mesh/tag_swap.h"
#include "scene/tags/tag.h"

namespace vorlan {

int32_t TriangulatePolygons(SceneObject* object) {
  if (!IsPolygonMesh(object)) return 1;
  const MeshView mesh = ViewMesh(object);
  if (mesh.quadrangleCount == 0) return 1;
  if (!TriangulateFits(mesh.edgeCount, mesh.triangleCount, mesh.quadrangleCount)) return 0;
  TagSwap swap(object);
  if (!swap.Make<Quadrangle>(TAG_QUADRANGLE, 0)) return 0;
  Triangle* triangle = swap.Make<Triangle>(TAG_TRIANGLE, mesh.triangleCount + 2 * mesh.quadrangleCount);
  if (!triangle) return 0;
  Edge* edge = swap.Make<Edge>(TAG_EDGE, mesh.edgeCount + mesh.quadrangleCount);
  if (!edge) return 0;
  edge = std::copy(mesh.edges, mesh.edges + mesh.edgeCount, edge);
  triangle = std::copy(mesh.triangles, mesh.triangles + mesh.triangleCount, triangle);
  // The diagonals are appended as they come, even where the edge exists already.
  for (int32_t i = 0; i < mesh.quadrangleCount; ++i) {
    const Quadrangle& q = mesh.quadrangles[i];
    AppendEdge(edge, q.a, q.c);
    AppendTriangle(triangle, q.a, q.b, q.c);
    AppendTriangle(triangle, q.a, q.c, q.d);
  }
  swap.Commit();
  return 1;
}

}  // namespace vorlan
