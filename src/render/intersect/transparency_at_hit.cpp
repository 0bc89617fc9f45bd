/*
 * Fills a temporary shading record from the hit, lets SelectTextureLayer choose the layer, and
 * asks that layer's material for its transparency without a full Shade. The answer goes into the
 * caller's colour, which is also the return value.
 */
#include "render/intersect/transparency_at_hit.h"

#include "materials/shading/shading_record.h"
#include "platform/math/color.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/intersect/hit_record.h"
#include "render/shade/surface_geometry.h"
#include "render/shade/texture_mapping.h"
#include "scene/material.h"

namespace vorlan {

Vector& TransparencyAtHit(RenderContext* context, Vector& colour, const HitRecord* hit) {
  RenderObject* object = hit->object;
  ShadingRecord r;
  r.surface = 1;
  r.context = context;
  r.object = object;
  if (context) {
    r.fps = context->scene.framesPerSecond;
    r.time = context->scene.timeSeconds;
    r.ambient = context->scene.ambient;
  }
  r.point = r.texturePoint = Vector(float(hit->point.x), float(hit->point.y), float(hit->point.z));
  Vector normal(float(hit->normal.x), float(hit->normal.y), float(hit->normal.z));
  if (object && object->smooth) InterpolateNormal(normal, hit, nullptr);
  r.normal = r.bump_n = r.textureNormal = normal;
  r.elementIndex = hit->element;
  if (object && object->uvwData && object->layers) {
    // Runs after the normal is settled, because it is handed the texture point and texture normal
    // to replace the copies made above.
    MapToUVW(r.elementIndex, r.point, object, &r.texturePoint, &r.textureNormal);
  }
  int32_t cut = 0, useDefault = 1, flags = 0;
  Vector bumpSum;
  SelectTextureLayer(&r, &cut, &useDefault, -1, SHADE_TRANSPARENCY, &flags, &bumpSum);
  colour.Fill(0.0f);
  // With neither a layer nor a cut, colour stays black: nothing passes except what visibility lets
  // through below.
  if (r.layer) {
    if (flags & SHADE_VOLUMETRIC) {
      colour.Fill(1.0f);
    } else if ((flags & SHADE_TRANSPARENCY) && r.layer->material) {
      r.layer->material->GetTransparency(&r);
      ClampColor(colour, r.transparency.x, r.transparency.y, r.transparency.z);
    }
  } else if (cut) {
    colour.Fill(1.0f);
  }
  const float v = object ? object->visibility : 1.0f;
  // Blends towards white as visibility falls: at 0.25 a component of 0.2 becomes 0.75 + 0.05 =
  // 0.8, and at 0 it is 1.
  if (v < 1.0f) colour = Vector(1.0f - v + v * colour.x, 1.0f - v + v * colour.y, 1.0f - v + v * colour.z);
  return colour;
}

}  // namespace vorlan
