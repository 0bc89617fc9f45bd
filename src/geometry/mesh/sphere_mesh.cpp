/*
 * Builds a sphere from an even number of columns and half as many steps from pole to pole. The
 * adjusted segment count sizes the object first; then WritePoints fills positions and UVs, and
 * WriteElements connects them. Both rely on the same numbering: the poles are points 0 and 1, and
 * the rings follow from 2 upwards.
 */
#include <cmath>

#include "geometry/mesh/mesh_append.h"
#include "geometry/mesh/mesh_bounds.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/math/vector.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

// Grid rows 0 .. h: row 0 is the bottom pole, row h the top one, the rows
// between are the rings.
struct SphereGrid {
  int32_t n;
  int32_t h;
  int32_t At(int32_t row, int32_t column) const {
    // All columns of a pole row fall on one point. With n = 8 and h = 4, row 0 gives 0, row 1
    // column 0 gives 8 - 8 + 2 = 2, row 3 column 7 gives 31 - 8 + 2 = 25, and row 4 gives 1.
    const int32_t g = row * n + column;
    if (g < n) return 0;
    if (g < n * h) return g - n + 2;
    return 1;
  }
};

void WritePoints(const SphereGrid& grid, float radius, const Vector& centre, Vector* points, UVCoord* uv) {
  const int32_t n = grid.n;
  const int32_t h = grid.h;
  points[0] = Vector(centre.x, centre.y - radius, centre.z);
  uv[0] = UVCoord{0.0f, 1.0f};
  points[1] = Vector(centre.x, centre.y + radius, centre.z);
  uv[1] = UVCoord{1.0f, 0.0f};
  for (int32_t i = 1; i < h; ++i) {
    const double a = i * (3.141592653589793 / h) - 1.5707963;
    const double y = centre.y + radius * std::sin(a);
    const double ring = radius * std::cos(a);
    for (int32_t j = 0; j < n; ++j) {
      const double phi = j * (6.28318530718 / n);
      const int32_t k = 2 + (i - 1) * n + j;
      points[k] = Vector(float(centre.x + ring * std::cos(phi)), float(y), float(centre.z + ring * std::sin(phi)));
      // u stops short of 1, at 7/8 for n = 8, because the seam has no second column of points;
      // xCyclic marks the direction as wrapping. v falls from 1 at the bottom to 0 at the top.
      uv[k] = UVCoord{float(j) / float(n), 1.0f - float(i) / float(h)};
    }
  }
}

void WriteElements(const SphereGrid& grid, SceneObject* object) {
  const int32_t n = grid.n;
  const int32_t h = grid.h;
  Edge* edge = object->GetEdges();
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t k = 0; k < h; ++k) AppendEdge(edge, grid.At(k, j), grid.At(k + 1, j));
  }
  for (int32_t i = 1; i < h; ++i) {
    for (int32_t j = 0; j < n; ++j) AppendEdge(edge, grid.At(i, j), grid.At(i, (j + 1) % n));
  }
  Quadrangle* quadrangle = object->GetQuadrangles();
  // Only bands between two rings hold quadrangles, so h = 2 makes none and the two fans meet at
  // the single ring.
  for (int32_t i = 1; i <= h - 2; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      AppendQuadrangle(quadrangle, grid.At(i, j), grid.At(i + 1, j), grid.At(i + 1, (j + 1) % n),
                       grid.At(i, (j + 1) % n));
    }
  }
  Triangle* triangle = object->GetTriangles();
  // First point of the top ring, 18 for n = 8 and h = 4.
  const int32_t o = 2 + (h - 2) * n;
  for (int32_t j = 1; j <= n; ++j) {
    // The modulo closes the fan: for n = 8, j = 8 gives 0, 9, 2 below and 18, 25, 1 above. The two
    // fans run round opposite ways, which keeps the winding consistent with the quadrangles
    // between them.
    AppendTriangle(triangle, 0, j + 1, 2 + j % n);
    AppendTriangle(triangle, o + j % n, o + j - 1, 1);
  }
}

}  // namespace

PolygonObject* MakeSphereMesh(int32_t segments, float radius, const Vector& centre) {
  MeshCounts counts;
  if (!SphereMeshCounts(segments, &counts)) return nullptr;
  PolygonObject* object = CreatePolygonObject("-", counts.points, counts.edges, counts.triangles, counts.quadrangles);
  if (!object) return nullptr;
  auto* uvTag = dynamic_cast<UVTag*>(object->MakeTag(TAG_UV, counts.points, nullptr));
  if (!uvTag || !uvTag->GetData() || !object->SetSmoothing(1, 0.0f)) {
    // The half-built object is still owned here, so it must be deleted before giving up.
    object->Delete(1);
    return nullptr;
  }
  uvTag->xCyclic = 1;
  const SphereGrid grid{counts.segments, counts.segments / 2};
  WritePoints(grid, radius, centre, object->GetPoints(), static_cast<UVCoord*>(uvTag->GetData()));
  WriteElements(grid, object);
  object->Update();
  return object;
}

}  // namespace vorlan
