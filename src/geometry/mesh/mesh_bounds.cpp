/*
 * Predicts the element counts of mesh operations, so that a result too large is refused while its
 * counts are still 64-bit.
 */
#include "geometry/mesh/mesh_bounds.h"

#include <algorithm>

namespace vorlan {

namespace {

constexpr int32_t kMinSphereSegments = 4;

}  // namespace

bool SphereMeshCounts(int32_t segments, MeshCounts* out) {
  // Fewer segments would leave no ring between the poles.
  int64_t n = std::max(segments, kMinSphereSegments);
  // Made even so that h is exactly half: 7 becomes 8, h is 4.
  n += n & 1;
  const int64_t h = n / 2;
  // For n = 8 and h = 4 this gives 26 points, 56 edges, 16 triangles and 16 quadrangles.
  const int64_t counts[4] = {n * (h - 1) + 2, n * (n - 1), 2 * n, n * (h - 2)};
  for (int64_t count : counts) {
    if (count > kMaxMeshElements) return false;
  }
  // Narrowed only after all four counts passed; a refusal leaves out untouched.
  out->points = int32_t(counts[0]);
  out->edges = int32_t(counts[1]);
  out->triangles = int32_t(counts[2]);
  out->quadrangles = int32_t(counts[3]);
  out->segments = int32_t(n);
  return true;
}

bool TriangulateFits(int64_t edges, int64_t triangles, int64_t quadrangles) {
  return edges + quadrangles < kMaxMeshElements && triangles + 2 * quadrangles <= kMaxMeshElements;
}

bool SeparateFits(int64_t triangles, int64_t quadrangles) {
  return 3 * triangles + 4 * quadrangles <= kMaxMeshElements;
}

bool CleanFits(int64_t triangles, int64_t quadrangles) {
  return triangles < kMaxMeshElements && quadrangles <= kMaxMeshElements;
}

bool ConnectFits(const int64_t sums[4]) {
  return std::all_of(sums, sums + 4, [](int64_t sum) { return sum <= kMaxMeshElements; });
}

}  // namespace vorlan
