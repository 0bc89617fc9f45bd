#include "geometry/mesh/sphere_mesh.h"

#include <cmath>

#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/tag.h"
#include "scene/uv_tag.h"

namespace vorlan {

namespace {

// Elements of one tag never exceed this.
constexpr int64_t kMaxElements = 1000000000;

// The point of grid row i (0 the bottom pole, h the top pole), column j.
int32_t GridPoint(int32_t n, int32_t h, int32_t i, int32_t j) {
  const int64_t g = int64_t(i) * n + j;
  if (g < n) return 0;
  if (g < int64_t(n) * h) return int32_t(g - n + 2);
  return 1;
}

}  // namespace

PolygonObject* MakeSphereMesh(int32_t segments, float radius, float cx, float cy, float cz) {
  int64_t n = segments < 4 ? 4 : segments;
  if (n & 1) ++n;
  const int64_t h = n / 2;
  const int64_t points = n * (h - 1) + 2, edges = n * (n - 1), triangles = 2 * n, quadrangles = n * (h - 2);
  if (points > kMaxElements || edges > kMaxElements) return nullptr;
  PolygonObject* mesh = CreatePolygonObject("-", int32_t(points), int32_t(edges), int32_t(triangles),
                                            int32_t(quadrangles));
  if (!mesh) return nullptr;
  auto* uv = static_cast<UVTag*>(mesh->MakeTag(TAG_UV, int32_t(points), nullptr));
  if (!uv || !mesh->SetSmoothing(1, 0.0f)) {
    mesh->Delete(1);
    return nullptr;
  }
  uv->xCyclic = 1;

  // Poles, then the rings from the bottom up.
  Vector* p = mesh->GetPoints();
  auto* t = static_cast<UVCoord*>(uv->GetData());
  p[0] = Vector(cx, cy - radius, cz);
  t[0] = {0.0f, 1.0f};
  p[1] = Vector(cx, cy + radius, cz);
  t[1] = {1.0f, 0.0f};
  for (int64_t i = 1; i < h; ++i) {
    const double a = double(i) * (3.141592653589793 / double(h)) - 1.5707963;
    const double y = cy + radius * std::sin(a), q = radius * std::cos(a);
    for (int64_t j = 0; j < n; ++j) {
      const double phi = double(j) * (6.28318530718 / double(n));
      const int64_t k = 2 + (i - 1) * n + j;
      p[k] = Vector(float(cx + q * std::cos(phi)), float(y), float(cz + q * std::sin(phi)));
      t[k] = {float(double(j) / double(n)), float(1.0 - double(i) / double(h))};
    }
  }

  const int32_t ni = int32_t(n), hi = int32_t(h);
  Edge* e = mesh->GetEdges();
  for (int32_t j = 0; j < ni; ++j) {
    for (int32_t k = 0; k < hi; ++k) AppendEdge(e, GridPoint(ni, hi, k, j), GridPoint(ni, hi, k + 1, j));
  }
  for (int32_t i = 1; i < hi; ++i) {
    for (int32_t j = 0; j < ni; ++j) AppendEdge(e, GridPoint(ni, hi, i, j), GridPoint(ni, hi, i, (j + 1) % ni));
  }
  Quadrangle* quad = mesh->GetQuadrangles();
  for (int32_t i = 1; i <= hi - 2; ++i) {
    for (int32_t j = 0; j < ni; ++j) {
      AppendQuadrangle(quad, GridPoint(ni, hi, i, j), GridPoint(ni, hi, i + 1, j),
                       GridPoint(ni, hi, i + 1, (j + 1) % ni), GridPoint(ni, hi, i, (j + 1) % ni));
    }
  }
  Triangle* tri = mesh->GetTriangles();
  const int32_t o = 2 + (hi - 2) * ni;
  for (int32_t j = 1; j <= ni; ++j) {
    AppendTriangle(tri, 0, j + 1, 2 + (j % ni));
    AppendTriangle(tri, o + (j % ni), o + j - 1, 1);
  }
  mesh->Update();
  return mesh;
}

}  // namespace vorlan
