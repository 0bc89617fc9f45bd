/*
 * Builds a sphere as two poles, rings of points between them, quadrangles between neighbouring
 * rings and a fan of triangles at either pole. TessellateSphere obtains the arrays, has
 * PlaceSpherePoints compute the coordinates, then links the faces by index. Both functions rely on
 * one point order: the low pole, the high pole, then ring after ring of n points with rising y.
 */
#include "render/shadow/sphere_tessellation.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/os/memory.h"
#include "render/convert/render_object.h"

namespace vorlan {
namespace {

constexpr int32_t kSphereArraysTag = 452;
// Rings of more points than this would overflow the point count.
constexpr int32_t kMostSegments = 16384;

}  // namespace

int32_t TessellateSphere(RenderObject* object, float x, float y, float z, float radius, int32_t n) {
  if (!object || n < 4 || n > kMostSegments) return 0;
  const int32_t h = n / 2;
  const int32_t pointCount = (h - 1) * n + 2;
  const int32_t triangleCount = 2 * n;
  const int32_t quadrangleCount = n * (h - 2);
  auto* points = static_cast<Vector*>(MemAllocBlock(pointCount * int32_t(sizeof(Vector)), kSphereArraysTag));
  auto* triangles =
      static_cast<Triangle*>(MemAllocBlock(triangleCount * int32_t(sizeof(Triangle)), kSphereArraysTag));
  // With n of 4 or 5 there is a single ring and no quadrangle, so null here means failure only
  // when the count is positive.
  auto* quadrangles = quadrangleCount > 0 ? static_cast<Quadrangle*>(MemAllocBlock(
                                                quadrangleCount * int32_t(sizeof(Quadrangle)), kSphereArraysTag))
                                          : nullptr;
  if (!points || !triangles || (quadrangleCount > 0 && !quadrangles)) {
    MemFreeBlock(&points);
    MemFreeBlock(&triangles);
    MemFreeBlock(&quadrangles);
    return 0;
  }

  // Set before the call, which writes through the record's own pointer.
  object->points = points;
  PlaceSpherePoints(object, x, y, z, radius, n);
  // The modulo closes the ring: with n = 8, ringPoint(2, 8) is 10, the same as ringPoint(2, 0).
  const auto ringPoint = [n](int32_t ring, int32_t j) { return 2 + (ring - 1) * n + (j % n); };
  int32_t q = 0;
  for (int32_t k = 1; k <= h - 2; ++k) {
    for (int32_t j = 0; j < n; ++j) {
      quadrangles[q++] = {ringPoint(k, j), ringPoint(k + 1, j), ringPoint(k + 1, j + 1), ringPoint(k, j + 1)};
    }
  }
  for (int32_t j = 0; j < n; ++j) {
    triangles[j] = {0, ringPoint(1, j), ringPoint(1, j + 1)};
    // j + 1 comes before j here, the reverse of the low fan, so that all faces wind the same way
    // round.
    triangles[n + j] = {ringPoint(h - 1, j + 1), ringPoint(h - 1, j), 1};
  }

  object->kind = RENDER_MESH;
  object->smooth = 1;
  object->triangles = triangles;
  object->quadrangles = quadrangles;
  object->pointCount = pointCount;
  object->triangleCount = triangleCount;
  object->quadrangleCount = quadrangleCount;
  return 1;
}

void PlaceSpherePoints(RenderObject* mesh, float x, float y, float z, float radius, int32_t n) {
  const int32_t h = n / 2;
  Vector* points = mesh->points;
  points[0] = Vector(x, y - radius, z);
  points[1] = Vector(x, y + radius, z);
  // Every ring shares the segments' angles: their sines and cosines are
  // taken once, not once per point. Ring i (1 .. h - 1) starts at point
  // 2 + (i - 1) n.
  // The usual few segments need no allocation.
  constexpr int32_t kSegmentsOnStack = 128;
  double onStack[2 * kSegmentsOnStack];
  std::vector<double> onHeap(n > kSegmentsOnStack ? 2 * size_t(n) : 0);
  double* cosines = n > kSegmentsOnStack ? onHeap.data() : onStack;
  double* sines = cosines + n;
  for (int32_t j = 0; j < n; ++j) {
    const double b = 2.0 * std::numbers::pi * j / n;
    cosines[j] = std::cos(b);
    sines[j] = std::sin(b);
  }
  for (int32_t i = 1; i < h; ++i) {
    // Latitude from -90 to 90 degrees, poles excluded: n = 8 gives rings at -45, 0 and 45.
    const double a = i * std::numbers::pi / h - std::numbers::pi / 2;
    const double ca = std::cos(a);
    const float ringY = float(y + radius * std::sin(a));
    Vector* ring = points + 2 + (i - 1) * n;
    for (int32_t j = 0; j < n; ++j) {
      ring[j] = Vector(float(x + radius * ca * cosines[j]), ringY, float(z + radius * ca * sines[j]));
    }
  }
  // The box is the true sphere's; the mesh may stay inside it, as with n = 6, which has no ring at
  // the equator.
  mesh->centre = Vector(x, y, z);
  mesh->halfSize = Vector(radius, radius, radius);
}

}  // namespace vorlan
