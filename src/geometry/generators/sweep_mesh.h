#pragma once
// The mesh shared by the generators: rings of each contour laid out one after
// another and joined by ring edges, longitudinal edges and quadrangles.
#include <cstdint>

#include "geometry/contour_set.h"

namespace vorlan {

class PolygonObject;

struct SweepCounts {
  int64_t points = 0;
  int64_t edges = 0;
  int64_t triangles = 0;
  int64_t quadrangles = 0;
};

inline constexpr int64_t kMaxSweepCount = 1000000000;

// The element counts of the sweep, in 64 bits; 0 when any exceeds
// 1,000,000,000 or the rings make no sense.
int32_t CountSweepMesh(const ContourGroup* group, int32_t closed, int32_t rings, int32_t segments, int32_t split,
                       SweepCounts* out);
// A polygon object of the counts with a UV tag of one entry per point.
PolygonObject* CreateMeshWithUV(const char* name, int32_t points, int32_t edges, int32_t triangles,
                                int32_t quadrangles);
// The sweep of the group's contours over rings rings (segments = rings - 1 for
// an open sweep, rings when the last ring joins the first). The point of ring k
// and contour point l of contour j is base_j + k * c_j + l; the caller writes
// the positions. v comes from the v source's first entry's fractions when given.
PolygonObject* BuildSweepMesh(const char* name, const ContourGroup* group, int32_t closed, int32_t rings,
                              int32_t segments, int32_t split, const ContourGroup* vSource);

}  // namespace vorlan
