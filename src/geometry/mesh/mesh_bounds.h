#pragma once
// The element counts the mesh functions would make, computed in 64 bits and
// held against the bound of elements per tag before anything is allocated.
#include <cstdint>

namespace vorlan {

inline constexpr int64_t kMaxMeshElements = 1000000000;

struct MeshCounts {
  int32_t points = 0;
  int32_t edges = 0;
  int32_t triangles = 0;
  int32_t quadrangles = 0;
  int32_t segments = 0;  // as the sphere is built
};

// The sphere mesh's counts; false when one passes the bound.
bool SphereMeshCounts(int32_t segments, MeshCounts* out);
// Edges + quadrangles below the bound, triangles + 2 quadrangles within it.
bool TriangulateFits(int64_t edges, int64_t triangles, int64_t quadrangles);
// 3 triangles + 4 quadrangles points and edges within the bound.
bool SeparateFits(int64_t triangles, int64_t quadrangles);
// What survives cleaning: triangles below the bound, quadrangles within it.
bool CleanFits(int64_t triangles, int64_t quadrangles);
// Every sum of the connected objects' counts within the bound.
bool ConnectFits(const int64_t sums[4]);

}  // namespace vorlan
