#pragma once
// The normal of a closed point loop by Newell's sums.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

// The unit normal; (1, 0, 0) when the sums vanish (collinear or no points).
Vector ComputeOutlineNormal(const Vector* points, int32_t count);
Vector& ComputeOutlineNormal(Vector& out, const Vector* points, int32_t count);

}  // namespace vorlan
