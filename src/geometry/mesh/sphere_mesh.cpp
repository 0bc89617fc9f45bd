#include "geometry/mesh/sphere_mesh.h"

#include <cmath>

#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/tag.h"
#include "scene/uv_tag.h"

namespace vorlan {

namespace {

constexpr int64_t kMaxElements = 1000000000;

}  // namespace

PolygonObject* MakeSphereMesh(int32_t segments, float radius, float x, float y, float z) {
  // Fewer than four segments would leave no ring between the poles.
  int64_t n = segments < 4 ? 4 : segments;
  if (n % 2) ++n;
  const int64_t h = n / 2;
  const int64_t pointCount = n * (h - 1) + 2;
  const int64_t edgeCount = n * (n - 1);
  const int64_t quadrangleCount = n * (h - 2);
  if (pointCount > kMaxElements || edgeCount > kMaxElements || 2 * n > kMaxElements) return nullptr;
  PolygonObject* sphere = CreatePolygonObject("-", int32_t(pointCount), int32_t(edgeCount), int32_t(2 * n),
                                              int32_t(quadrangleCount));
  if (!sphere) return nullptr;
  auto* uv = static_cast<UVTag*>(sphere->MakeTag(TAG_UV, int32_t(pointCount), nullptr));
  if (!uv || !sphere->SetSmoothing(1, 0.0f)) {
    sphere->Delete(1);
    return nullptr;
  }
  uv->xCyclic = 1;
  Vector* points = sphere->GetPoints();
  auto* coords = static_cast<UVCoord*>(uv->GetData());
  points[0] = Vector(x, y - radius, z);
  points[1] = Vector(x, y + radius, z);
  coords[0] = {0.0f, 1.0f};
  coords[1] = {1.0f, 0.0f};
  for (int64_t i = 1; i < h; ++i) {
    const double a = double(i) * (3.141592653589793 / double(h)) - 1.5707963;
    const double ringY = y + radius * std::sin(a);
    const double ring = radius * std::cos(a);
    for (int64_t j = 0; j < n; ++j) {
      const double phi = double(j) * (6.28318530718 / double(n));
      const int64_t p = 2 + (i - 1) * n + j;
      points[p] = Vector(float(x + ring * std::cos(phi)), float(ringY), float(z + ring * std::sin(phi)));
      coords[p] = {float(double(j) / double(n)), float(1.0 - double(i) / double(h))};
    }
  }
  // Grid row 0 is the bottom pole, row h the top one.
  auto grid = [n, h](int64_t i, int64_t j) -> int32_t {
    const int64_t g = i * n + j;
    if (g < n) return 0;
    if (g < n * h) return int32_t(g - n + 2);
    return 1;
  };
  Edge* edges = sphere->GetEdges();
  for (int64_t j = 0; j < n; ++j) {
    for (int64_t k = 0; k < h; ++k) AppendEdge(edges, grid(k, j), grid(k + 1, j));
  }
  for (int64_t i = 1; i < h; ++i) {
    for (int64_t j = 0; j < n; ++j) AppendEdge(edges, grid(i, j), grid(i, (j + 1) % n));
  }
  Quadrangle* quadrangles = sphere->GetQuadrangles();
  for (int64_t i = 1; i < h - 1; ++i) {
    for (int64_t j = 0; j < n; ++j) {
      AppendQuadrangle(quadrangles, grid(i, j), grid(i + 1, j), grid(i + 1, (j + 1) % n), grid(i, (j + 1) % n));
    }
  }
  Triangle* triangles = sphere->GetTriangles();
  const int32_t o = int32_t(2 + (h - 2) * n);
  for (int64_t j = 1; j <= n; ++j) {
    AppendTriangle(triangles, 0, int32_t(j + 1), int32_t(2 + j % n));
    AppendTriangle(triangles, int32_t(o + j % n), int32_t(o + j - 1), 1);
  }
  sphere->Update();
  return sphere;
}

}  // namespace vorlan
