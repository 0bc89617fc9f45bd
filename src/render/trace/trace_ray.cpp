/*
 * Turns one ray into a colour: finds the surface it meets, shades it, and recurses for what shows
 * through and what is mirrored. A ray with buffer slots takes its hit from them, one without asks
 * the scene query, and a miss falls back to the backdrop. The levels share one context: ShadeHit
 * writes the same shading record at each of them, so values needed after a recursive call are
 * copied out first. The sample transparency is scaled along the way, and a medium crossed by a
 * transmitted ray is toggled back afterwards, before the reflected ray is traced.
 */
#include "render/trace/trace_ray.h"

#include <algorithm>
#include <cmath>

#include "materials/shading/shading_record.h"
#include "platform/math/color.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/intersect/hit_record.h"
#include "render/intersect/ray_queries.h"
#include "render/prepare/face_normals.h"
#include "render/shade/shade_hit.h"
#include "render/shade/visible_light.h"
#include "render/trace/trace_colours.h"
#include "scene/material.h"

namespace vorlan {
namespace {

// Far limit of the visible light along a ray that hits nothing.
constexpr float kOpenRayDistance = 1000000.0f;

// Visible light over the distance, with its effect on the sample's alpha.
void ApplyVisibleLight(RenderContext* context, Ray* ray, int32_t level, float distance, int32_t planesOnly,
                       int32_t sampleFlag, Vector* scattered, Vector* transmittance) {
  *scattered = Vector();
  *transmittance = Vector(1.0f, 1.0f, 1.0f);
  if (context->scene.visibleCount <= 0 || planesOnly) return;
  AddVisibleLight(context, scattered, level, distance, nullptr, ray, transmittance);
  if (!context->scene.alphaChannel || !sampleFlag) return;
  // Scattered light covers what lies behind: a mean of 0.25 turns a transparency of 200 into 150,
  // and a mean of 1 or more gives 0 instead of a negative value.
  const float f = 1.0f - Mean(*scattered);
  context->sampleTransparency = f <= 0.0f ? 0.0f : context->sampleTransparency * f;
}

// T x C + S, clamped.
Vector& Finish(Vector& out, const Vector& transmittance, const Vector& colour, const Vector& scattered) {
  const Vector c = Mul(transmittance, colour);
  return ClampColor(out, c.x + scattered.x, c.y + scattered.y, c.z + scattered.z);
}

// The first source that exists wins. Reflected rays come with sampleFlag 0, so without a sky they
// pass over the background object and end at the fog colour or black.
Vector& Background(RenderContext* context, Vector& out, Ray* ray, int32_t level, int32_t sampleFlag) {
  RenderSceneData& scene = context->scene;
  if (scene.sky) {
    HitRecord hit;
    hit.object = scene.sky;
    hit.point = hit.normal = ray->direction;
    Ray reflected, transmitted;
    ShadeHit(&context->shading, ray, &reflected, &transmitted, &hit, kBackdropDistance, 0, 0, 0, 0, level);
    out = context->shading.color;
  } else if (scene.background && sampleFlag) {
    ShadeBackgroundObject(context, out);
  } else if (scene.fogOn) {
    out = scene.fogColour;
  } else {
    out = Vector();
  }
  return out;
}

// The hit of a ray that follows the visibility buffer; false for none.
bool BufferHit(RenderContext* context, Ray* ray, int32_t level, bool panorama, float length, float* depthSlot,
               int32_t* elementSlot, HitRecord* hit, double* distance) {
  const int32_t element = *elementSlot;
  if (element == 0) return false;
  RenderObject* object = context->elementTable[element];
  // At the last level nothing behind a see-through object can be traced, so it counts as no hit;
  // level > 1 exempts primary rays when the ray depth is 1.
  if (!object || (level > 1 && level == context->rayDepth && object->seeThrough)) return false;
  const double depth = *depthSlot;
  hit->object = object;
  hit->element = element;
  if (panorama) {
    hit->point.Set(ray->origin.x + depth * ray->direction.x, ray->origin.y + depth * ray->direction.y,
                   ray->origin.z + depth * ray->direction.z);
  } else {
    Vector p;
    context->projection->ScreenToWorld(p, float(context->sampleX), float(context->sampleY), float(depth));
    hit->point.Set(p.x, p.y, p.z);
  }
  switch (object->kind) {
    case RENDER_PLANE:
      hit->normal.Set(object->upAxis.x, object->upAxis.y, object->upAxis.z);
      break;
    case RENDER_SPHERE: {
      DVector radial;
      radial.Set(hit->point.x - object->centre.x, hit->point.y - object->centre.y, hit->point.z - object->centre.z);
      // With centre z 10, radius 2 and a point at z 8, the normal is (0, 0, -1); a zero radius
      // gives a zero normal, not a division by zero.
      DVectorDivide(hit->normal, radial, object->halfSize.x);
      break;
    }
    default: {
      // Relies on quadrangles being numbered after the triangles: with triangles from 10 and
      // quadrangles from 14, element 16 is quadrangle 2, while element 12 gives -2 and so is
      // triangle 2.
      const int32_t quadrangle = element - object->firstQuadrangleIndex;
      const float* plane = quadrangle >= 0
                               ? object->quadranglePlanes + kQuadranglePlaneReals * quadrangle
                               : object->trianglePlanes + kTrianglePlaneReals * (element - object->firstTriangleIndex);
      hit->normal.Set(plane[0], plane[1], plane[2]);
      break;
    }
  }
  // Buffer depth counts from the camera, so length scales it to a distance only for the primary
  // ray; deeper rays start at a surface and are measured from there.
  if (level == 1) {
    *distance = double(length) * depth;
  } else {
    const DVector d{hit->point.x - ray->origin.x, hit->point.y - ray->origin.y, hit->point.z - ray->origin.z};
    *distance = std::sqrt(DVectorDot(d, d));
  }
  return true;
}

// Whether a secondary ray with weights w is worth tracing.
bool WeightAllows(const RenderContext* context, const RenderObject* object, bool medium, const Vector& w) {
  // One component above the threshold is enough. At 0.15 a weight of 0.1 fails for a fully visible
  // object but passes at visibility 0.99.
  const float threshold = context->params.threshold;
  if ((object->visibility < 1.0f || medium) && !IsZero(w)) return true;
  return w.x > threshold || w.y > threshold || w.z > threshold;
}

bool GoesStraightOn(const Ray& transmitted, const Ray& incoming, const DVector& point) {
  const DVector& a = transmitted.direction;
  const DVector& b = incoming.direction;
  const DVector& o = transmitted.origin;
  return a.x == b.x && a.y == b.y && a.z == b.z && o.x == point.x && o.y == point.y && o.z == point.z;
}

}  // namespace

DVector& DVectorDivide(DVector& out, const DVector& v, double divisor) {
  if (divisor == 0.0) {
    out.Set(0.0, 0.0, 0.0);
  } else {
    out.Set(v.x / divisor, v.y / divisor, v.z / divisor);
  }
  return out;
}

Vector& TraceRay(RenderContext* context, Vector& out, Ray* ray, int32_t level, int32_t originElement,
                 int32_t planesOnly, int32_t sampleFlag, float* depthSlot, int32_t* elementSlot) {
  RenderSceneData& scene = context->scene;
  const RenderParams& params = context->params;
  const bool panorama = level == 1 && context->projection->IsPanoramic();
  float length = 1.0f;
  // The caller's ray may be unset at level 1. Setting it up is skipped only when the sample is
  // empty and no visible light or sky will read it.
  if (level == 1 && (!depthSlot || *elementSlot != 0 || scene.visibleCount > 0 || scene.sky)) {
    context->projection->ScreenToRay(context->sampleX, context->sampleY, ray, &length);
    ray->colorWeights = Vector(1.0f, 1.0f, 1.0f);
    ray->mediumIndex = 1.0f;
  }

  // The hit: from the buffer, or from the scene.
  HitRecord hit;
  double distance = 0.0;
  bool found = false;
  if (depthSlot) {
    found = BufferHit(context, ray, level, panorama, length, depthSlot, elementSlot, &hit, &distance);
  } else {
    // Without grids only floors can be searched, so other rays return black here, before the
    // backdrop.
    if (!planesOnly && !context->gridNodes) return out = Vector();
    const int32_t skip = level > 1 && level == context->rayDepth ? 1 : 0;
    found = FindNearestHit(context, ray, &hit, planesOnly, originElement, skip) != 0;
    distance = context->query.nearestDistance;
  }

  Vector scattered, transmittance;
  if (!found) {
    Vector backdrop;
    Background(context, backdrop, ray, level, sampleFlag);
    ApplyVisibleLight(context, ray, level, kOpenRayDistance, planesOnly, sampleFlag, &scattered, &transmittance);
    return Finish(out, transmittance, backdrop, scattered);
  }

  RenderObject* object = hit.object;
  ApplyVisibleLight(context, ray, level, float(distance), planesOnly, sampleFlag, &scattered, &transmittance);
  // Taken only while visible light leaves the ray undimmed. The surface is not shaded and nothing
  // is clamped, so without scattered light the fog colour comes back exactly.
  if (scene.fogOn && distance >= scene.fogDistance && transmittance.x == 1.0f && transmittance.y == 1.0f &&
      transmittance.z == 1.0f) {
    out = Vector(scene.fogColour.x + scattered.x, scene.fogColour.y + scattered.y, scene.fogColour.z + scattered.z);
    return out;
  }

  const bool reflect = params.reflectionMode != 0 && level < std::min(context->rayDepth, kMaxReflectionLevel);
  const bool transmit =
      params.transparencyMode != 0 && level < context->rayDepth && (context->gridNodes || depthSlot);
  const bool shadows = params.shadowMode != 0 && object->receivesShadows && level <= params.shadowDepth;
  Ray reflected, transmitted;
  ShadingRecord* record = &context->shading;
  ShadeHit(record, ray, &reflected, &transmitted, &hit, float(distance), reflect, transmit, shadows, 1, level);

  // The deeper levels reuse the shading record: keep what the steps below need.
  TextureLayer* layer = record->layer;
  RenderMaterial* material = layer ? layer->material : nullptr;
  const int32_t materialFlags = material ? material->renderFlags : 0;
  Vector transparency = record->transparency, reflection = record->reflection;
  Vector colour;
  // Must run before the recursion: it reads the shared record and the media in front of this
  // surface, and the dimmed colours decide below which rays are worth tracing.
  ApplyMediaAndFog(context, colour, record, &transparency, &reflection);
  if (level == 1 && (materialFlags & VOL_GLOW)) {
    context->glowMaterial = material;
    context->glowObject = object;
  }
  if (panorama) {
    // The panorama's buffer has no further layers.
    depthSlot = nullptr;
    elementSlot = nullptr;
  }

  bool passed = false;
  if (transmit && !IsZero(transparency)) {
    passed = true;
    if (sampleFlag) context->sampleTransparency *= Mean(transparency);
    const bool medium = layer && (materialFlags & (VOL_VOLUMETRIC | VOL_FOG));
    if (medium) context->ToggleMedium(layer, object->layerOwner, object->visibility);
    transmitted.colorWeights = Mul(ray->colorWeights, transparency);
    const bool allowed = WeightAllows(context, object, medium, transmitted.colorWeights);
    // With refraction the grids take the transmitted ray, unless it goes on
    // straight along the buffer's layers.
    const bool refracting = params.transparencyMode == 2 && context->gridNodes;
    const bool alongBuffer = depthSlot && !(refracting && !GoesStraightOn(transmitted, *ray, hit.point));
    Vector behind;
    if (refracting && !alongBuffer) {
      if (allowed) {
        TraceRay(context, behind, &transmitted, level + 1, hit.element, 0, sampleFlag, nullptr, nullptr);
        // Scaled by this surface's transparency alone: colorWeights already contains the earlier
        // surfaces, which each apply their own factor on return.
        colour.Add(Mul(behind, transparency));
      }
    } else if (depthSlot && allowed) {
      // Layers lie one picture width apart, so with width 320 slot 5 continues at slot 325, the
      // same x one layer deeper.
      const int32_t stride = context->width;
      TraceRay(context, behind, &transmitted, level + 1, hit.element, 0, sampleFlag, depthSlot + stride,
               elementSlot + stride);
      colour.Add(Mul(behind, transparency));
    }
    // Undoes the toggle above with the same arguments, whether or not a ray was traced, so no
    // return may be placed between the two.
    if (medium) context->ToggleMedium(layer, object->layerOwner, object->visibility);
  }
  if (!passed && sampleFlag) context->sampleTransparency = 0.0f;

  if (reflect && !IsZero(reflection)) {
    reflected.colorWeights = Mul(ray->colorWeights, reflection);
    if (WeightAllows(context, object, false, reflected.colorWeights)) {
      Vector mirrored;
      // Mode 1 searches floors only, which works without grids and also leaves out visible light.
      // sampleFlag 0 keeps mirrored objects from changing the sample's alpha.
      TraceRay(context, mirrored, &reflected, level + 1, hit.element, params.reflectionMode == 1 ? 1 : 0, 0, nullptr,
               nullptr);
      colour.Add(Mul(mirrored, reflection));
    }
  }
  return Finish(out, transmittance, colour, scattered);
}

Vector& ShadeBackgroundObject(RenderContext* context, Vector& out) {
  Ray ray;
  HitRecord hit;
  hit.object = context->scene.background;
  Ray reflected, transmitted;
  // The traced ray is not passed, so a bent ray hands on nothing of its direction; reflection,
  // transmission and shadows are off.
  ShadeHit(&context->shading, &ray, &reflected, &transmitted, &hit, kBackdropDistance, 0, 0, 0, 0, 1);
  out = context->shading.color;
  return out;
}

}  // namespace vorlan
