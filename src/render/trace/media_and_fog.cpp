// What lies between a hit and the eye: the media on the context's stack (fog
// volumes and volume shaders the ray travels through) and the scene fog.
#include <algorithm>

#include "materials/shading/shading_record.h"
#include "platform/math/color.h"
#include "render/context/render_context.h"
#include "render/convert/texture_layer.h"
#include "render/trace/trace_colours.h"
#include "render/trace/trace_ray.h"
#include "scene/material.h"

namespace vorlan {
namespace {

// A medium shades the hit's record; its own colour and transmission go into
// the entry. The record's rays stay out of reach, since the hit still needs them.
void ShadeMedium(MediumEntry& entry, ShadingRecord* record, float s) {
  // A fog volume needs only the distance s and leaves the record untouched; other materials are
  // shaded through the record.
  RenderMaterial* material = entry.material;
  if (material && (material->renderFlags & VOL_FOG)) {
    Vector fog;
    float d = 0.0f;
    material->GetFog(&fog, &d);
    // The added 0.001 keeps the division finite at visibility 0. Lower visibility lengthens the
    // reach: d = 10 gives about 10 at visibility 1 and about 20 at 0.5.
    const float reach = d / (entry.visibility + 0.001f);
    if (s >= reach) {
      entry.colour = fog;
      entry.transmission = Vector();
    } else {
      const float f = s / reach;
      entry.colour = Vector(f * fog.x, f * fog.y, f * fog.z);
      entry.transmission.Fill(1.0f - f);
    }
    return;
  }
  // Cleared first, so an entry without a material adds no colour and ends with transmission 1 - v.
  // This overwrites the hit's colour, which the caller must have copied.
  record->color = record->transparency = record->reflection = Vector();
  record->layer = entry.layer;
  Ray* reflected = record->reflectedRay;
  Ray* transmitted = record->transmittedRay;
  record->reflectedRay = record->transmittedRay = nullptr;
  if (material) material->Shade(record);
  record->reflectedRay = reflected;
  record->transmittedRay = transmitted;
  ClampColor(entry.colour, record->color.x, record->color.y, record->color.z);
  ClampColor(entry.transmission, record->transparency.x, record->transparency.y, record->transparency.z);
  const float v = entry.visibility;
  // Visibility blends between no effect and the full medium: v = 0.25 with transmission 0.6 gives
  // 0.75 + 0.15 = 0.9.
  entry.transmission = Vector(1.0f - v + v * entry.transmission.x, 1.0f - v + v * entry.transmission.y,
                              1.0f - v + v * entry.transmission.z);
  entry.colour.Scale(v);
}

}  // namespace

// Both transparency and reflection must be non-null and already hold the hit's values, which are
// attenuated in place. The final colour goes to out; record->color may be left holding a medium's.
Vector& ApplyMediaAndFog(RenderContext* context, Vector& out, ShadingRecord* record, Vector* transparency,
                         Vector* reflection) {
  TextureLayer* hitLayer = record->layer;
  const int32_t hitFlags = hitLayer && hitLayer->material ? hitLayer->material->renderFlags : 0;
  const float s = record->distance;
  const Vector surface = record->color;
  if (hitFlags & VOL_FOG) transparency->Fill(1.0f);

  Vector colour = surface;
  MediumStack& media = context->media;
  if (media.depth > 0) {
    Vector sum, through(1.0f, 1.0f, 1.0f);
    for (int32_t k = 0; k < media.depth; ++k) {
      MediumEntry& entry = media.entries[k];
      ShadeMedium(entry, record, s);
      // Colours add up without dimming one another, while transmissions multiply: two media at 0.5
      // let 0.25 of the surface through.
      sum.Add(entry.colour);
      through = Mul(through, entry.transmission);
    }
    record->layer = hitLayer;
    colour = sum;
    // With media on the stack, a volumetric hit's own colour is dropped; on an empty stack it
    // stays.
    if (!(hitFlags & VOL_VOLUMETRIC)) colour.Add(Mul(surface, through));
    *transparency = Mul(*transparency, through);
    *reflection = Mul(*reflection, through);
  }

  const RenderSceneData& scene = context->scene;
  if (scene.fogOn) {
    // Applied after the media, so it covers their colour too. A fogDistance of 0 ends here for s
    // >= 0, before the division.
    if (s >= scene.fogDistance) {
      colour = scene.fogColour;
      *transparency = *reflection = Vector();
    } else {
      const float f = s / scene.fogDistance;
      // At s = 25 and fogDistance 100 the result is a quarter fog, and transparency and reflection
      // keep 0.75.
      colour = Vector(f * scene.fogColour.x + (1.0f - f) * colour.x, f * scene.fogColour.y + (1.0f - f) * colour.y,
                      f * scene.fogColour.z + (1.0f - f) * colour.z);
      transparency->Scale(1.0f - f);
      reflection->Scale(1.0f - f);
    }
  }
  out = colour;
  return out;
}

}  // namespace vorlan
