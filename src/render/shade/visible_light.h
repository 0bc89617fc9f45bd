#pragma once
// The light that visible lights scatter towards the eye along one ray segment,
// and how much their dust dims what lies behind it.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

struct HitRecord;
struct Ray;
struct RenderContext;

// Integrates the context's visible lights over the ray from its origin to
// distance (camera rays of a parallel view from far behind their origin).
// depth 1 is a camera ray. The transmittance starts at (1, 1, 1); the answer is
// the colour pointer. The hit is not read.
Vector* AddVisibleLight(RenderContext* context, Vector* colour, int32_t depth, float distance, const HitRecord* hit,
                        const Ray* ray, Vector* transmittance);

}  // namespace vorlan
