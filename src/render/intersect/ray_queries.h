#pragma once
// The ray queries of one worker's context: the nearest hit and a shadow ray's
// transmittance through the acceleration structure, and the same over all
// objects without it for the few queries made before or apart from the grids.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

struct HitRecord;
struct Ray;
struct RenderContext;
struct RenderLight;

// Leading floors first, then the grids up to 100000 along the ray. 1 when
// something was hit; 0 as well once the context saw a break request.
int32_t FindNearestHit(RenderContext* context, Ray* ray, HitRecord* hit, int32_t planesOnly, int32_t originElement,
                       int32_t skipSeeThrough);
// Multiplies colour by the transmittance of the segment from origin towards the
// light (distance along a parallel light's direction).
void TraceShadowRay(RenderContext* context, const RenderLight* light, const Vector& origin, const Vector& direction,
                    float distance, int32_t originElement, Vector* colour);
int32_t FindNearestHitAll(RenderContext* context, Ray* ray, HitRecord* hit, int32_t includePlanes);
Vector& TransmittanceAll(RenderContext* context, Vector& colour, Ray* ray, float distance);

}  // namespace vorlan
