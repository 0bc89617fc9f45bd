#pragma once
// Shrinks a closed outline in its x-y plane by a distance, for the rounded caps
// of the generators: the shrunk ring and, point for point, the place on the
// input outline each shrunk point came from.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

struct ContourSet;

inline constexpr int32_t kRingSetTag = 35345;
inline constexpr int32_t kRingPointsTag = 38763;

// Shrinks the first entry of the set. Both out sets are always made (null only
// when memory runs out), each one block with one entry naming the input's
// spline; the caller frees them with FreeContourSet. 1 when the ring was shrunk.
int32_t SplitPolygonRings(const ContourSet* set, float distance, ContourSet** outShrunk,
                          ContourSet** outOrigins);

// 1 and two arrays of equal count (z = 0), owned by the caller (MemFree);
// 0 with both empty for fewer than two points or when memory runs out.
int32_t InsetRing(const Vector* points, int32_t count, Vector** outShrunk, int32_t* outShrunkCount,
                  Vector** outOrigins, int32_t* outOriginCount, float distance);

}  // namespace vorlan
