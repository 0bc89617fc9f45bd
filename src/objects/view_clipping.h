#pragma once
// Tests of whole polygons that the clippers of ViewProjection make before they
// clip anything.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

// Points with z < 0.
int32_t CountBehindCamera(int32_t count, const Vector* points);
// 0 when every point lies inside the rectangle (edges inclusive), 1 when every
// point lies beyond one and the same edge, 2 otherwise.
int32_t ClassifyAgainstView(int32_t count, const Vector* points, float left, float top, float right,
                            float bottom);

}  // namespace vorlan
