#pragma once
// How much light a surface lets through at a hit, for shadow rays.
#include "platform/math/vector.h"

namespace vorlan {

struct HitRecord;
struct RenderContext;

// Until texture layers are chosen at hits, every surface gives the answer of a
// hit without a layer, (0, 0, 0), raised by an object visibility below 1.
Vector& TransparencyAtHit(RenderContext* context, Vector& colour, const HitRecord* hit);

}  // namespace vorlan
