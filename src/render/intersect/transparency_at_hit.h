#pragma once
// How much light a surface lets through at a hit, for shadow rays and light
// textures.
#include "platform/math/vector.h"

namespace vorlan {

struct HitRecord;
struct RenderContext;

// The light let through by the layer that covers the hit, raised by an object
// visibility below 1; white where a genlock key cut the last layer out.
Vector& TransparencyAtHit(RenderContext* context, Vector& colour, const HitRecord* hit);

}  // namespace vorlan
