#pragma once
// The colours of one hit for the tracer: the record filled, the layer chosen,
// bump mapping, the secondary rays set up, the material's shading and the
// object's visibility folded in.
#include <cstdint>

#include "platform/math/dvector.h"
#include "platform/math/vector.h"

namespace vorlan {

struct HitRecord;
struct Ray;
struct RenderContext;
struct ShadingRecord;

// Fills the record's outputs and the two secondary rays for the hit. The sky
// is shaded with lighting 0 at distance 10000000 with nothing allowed.
void ShadeHit(ShadingRecord* record, Ray* incoming, Ray* reflected, Ray* transmitted, const HitRecord* hit,
              float distance, int32_t reflectionAllowed, int32_t transparencyAllowed, int32_t shadowsAllowed,
              int32_t lighting, int32_t depth);
// The mirror direction of d at the shading normal, laid flat on the surface
// 0.001 to the incoming side where it would leave through the other side.
Vector& ReflectDirection(Vector& out, const DVector& direction, const Vector& shadingNormal,
                         const DVector& geometricNormal, float cosIncidence);
// Moves the incoming ray's neighbour points (and a camera ray's directions) onto
// the hit's tangent plane.
void TransferRayDifferentials(ShadingRecord* record);

}  // namespace vorlan
