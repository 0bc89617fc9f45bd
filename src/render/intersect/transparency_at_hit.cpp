#include "render/intersect/transparency_at_hit.h"

#include "render/convert/render_object.h"
#include "render/intersect/hit_record.h"

namespace vorlan {

Vector& TransparencyAtHit(RenderContext*, Vector& colour, const HitRecord* hit) {
  colour.Fill(0.0f);
  const float v = hit->object ? hit->object->visibility : 1.0f;
  if (v < 1.0f) colour.Fill(1.0f - v);
  return colour;
}

}  // namespace vorlan
