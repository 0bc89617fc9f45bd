/*
 * Turns one ray hit into a colour, a reflection and a transparency, and sets up the rays that
 * carry on from it. ShadeHit resets the shared ShadingRecord, picks the normals and the texture
 * layer, perturbs the normal, prepares the rays, runs the material and finally folds in the
 * object's visibility. The steps talk through the record and the rays, so their order matters: the
 * material sees the bumped normal and may replace ray directions already set.
 * TransferRayDifferentials rewrites the incoming ray's neighbour points in place, so ShadeHit
 * calls it only while its transferred flag is still zero.
 */
#include "render/shade/shade_hit.h"

#include <cmath>

#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "platform/math/color.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/intersect/hit_record.h"
#include "render/shade/illumination.h"
#include "render/shade/surface_geometry.h"
#include "render/shade/texture_mapping.h"
#include "scene/material.h"

namespace vorlan {
namespace {

Vector ToVector(const DVector& d) { return Vector(float(d.x), float(d.y), float(d.z)); }
DVector ToDVector(const Vector& v) {
  DVector d;
  d.Set(v.x, v.y, v.z);
  return d;
}
// The comparison is exact because a zero direction stands for one that was not set, not for a
// short one.
bool IsZero(const DVector& d) { return d.x == 0.0 && d.y == 0.0 && d.z == 0.0; }

void Clamp01(Vector& v) { ClampColor(v, v.x, v.y, v.z); }

// A ray from the hit along the incoming direction in the incoming medium.
void StraightOn(Ray* out, const Ray* incoming, const DVector& point, bool neighbours) {
  out->origin = point;
  out->direction = incoming->direction;
  out->mediumIndex = incoming->mediumIndex;
  // Without neighbours the outgoing ray keeps whatever neighbour data it had. With them the
  // incoming points are copied as they are, so they must already lie on the hit's tangent plane.
  if (!neighbours) return;
  for (int32_t k = 0; k < 3; ++k) {
    out->neighbourPoints[k] = incoming->neighbourPoints[k];
    out->neighbourDirections[k] = incoming->neighbourDirections[k];
  }
}

}  // namespace

Vector& ReflectDirection(Vector& out, const DVector& d, const Vector& shadingNormal, const DVector& g,
                         float cosIncidence) {
  const DVector n = ToDVector(shadingNormal);
  const double dn = DVectorDot(d, n);
  DVector r;
  r.Set(d.x - 2.0 * dn * n.x, d.y - 2.0 * dn * n.y, d.z - 2.0 * dn * n.z);
  const double gr = DVectorDot(r, g);
  // The mirror ray should leave on the side the ray came from, so gr and cosIncidence should share
  // a sign. With d (0, 0, -1), shading normal (0.8, 0, 0.6) and g (0, 0, 1) the mirror is (0.96,
  // 0, -0.28); shifted is -0.281, which lifts z to 0.001 before normalising. This relies on g
  // having unit length.
  if (gr * cosIncidence < 0.0) {
    const double shifted = gr >= 0.0 ? gr + 0.001 : gr - 0.001;
    r.Set(r.x - shifted * g.x, r.y - shifted * g.y, r.z - shifted * g.z);
    const double length = std::sqrt(DVectorDot(r, r));
    // Dividing by a zero or non-finite length would give unusable parts, so the result becomes the
    // zero vector.
    if (length > 0.0 && std::isfinite(length)) {
      r.Set(r.x / length, r.y / length, r.z / length);
    } else {
      r.Set(0, 0, 0);
    }
  }
  out = ToVector(r);
  return out;
}

void TransferRayDifferentials(ShadingRecord* r) {
  Ray* ray = r->ray;
  RenderContext* context = r->context;
  // The check on the object keeps a hit without one from matching a scene whose sky is null.
  const bool sky = context && r->object && r->object == context->scene.sky;
  if (r->depth <= 1) {
    if (!context || !context->projection) return;
    const Vector origin = ToVector(ray->origin);
    Vector point = r->point;
    // For the sky the record's point is relative to the ray's origin. The origin is added for the
    // footprint and taken off the neighbour points again afterwards.
    if (sky) point.Add(origin);
    context->projection->PixelFootprint(context->sampleX, point, r->normal, ray);
    if (sky) {
      for (Vector& p : ray->neighbourPoints) VectorSub(p, p, origin);
    }
    return;
  }
  // Deeper rays carry their neighbours along, and each is cut with the tangent plane: from z 5
  // with direction z -1 and a plane at z 0, the step is -5 / -1 = 5.
  for (int32_t k = 0; k < 3; ++k) {
    const Vector& d = ray->neighbourDirections[k];
    Vector& p = ray->neighbourPoints[k];
    const float s = VectorDot(r->normal, d);
    // A neighbour ray parallel to the plane never meets it, so its point falls back to the hit and
    // the division by zero is avoided.
    if (s == 0.0f) {
      p = r->point;
    } else if (sky) {
      // The scaled direction has a dot product of 1 with the normal, which puts the sky's
      // neighbours on one common plane.
      VectorMulReal(p, d, 1.0f / s);
    } else {
      Vector toHit, step;
      VectorSub(toHit, r->point, p);
      p.Add(VectorMulReal(step, d, VectorDot(r->normal, toHit) / s));
    }
  }
}

// The record's context must be set before the call. A hit without an object is accepted, and the
// incoming ray's neighbour data may be changed.
void ShadeHit(ShadingRecord* r, Ray* incoming, Ray* reflected, Ray* transmitted, const HitRecord* hit, float distance,
              int32_t reflectionAllowed, int32_t transparencyAllowed, int32_t shadowsAllowed, int32_t lighting,
              int32_t depth) {
  RenderContext* context = r->context;
  RenderObject* object = hit->object;
  const RenderParams& params = context->params;
  r->surface = 1;
  r->fps = context->scene.framesPerSecond;
  r->ambient = context->scene.ambient;
  r->time = context->scene.timeSeconds;
  // The record may be reused between hits, so outputs are cleared; the paths below that write no
  // colour rely on this to come out black.
  r->color = r->transparency = r->reflection = r->gen_range = Vector();
  r->reflectedRay = reflected;
  r->transmittedRay = transmitted;
  r->point = r->texturePoint = ToVector(hit->point);
  r->ray = incoming;
  r->uvw = r->footprint = Vector();
  r->mixColor = r->mixLuminance = r->mixTransparency = r->mixReflection = Vector();
  r->distance = distance;
  r->elementIndex = hit->element;
  r->object = object;
  r->layer = nullptr;
  r->objectMatrices = nullptr;
  r->transparencyMode = transparencyAllowed ? params.transparencyMode : 0;
  r->reflectionMode = reflectionAllowed ? params.reflectionMode : 0;
  r->shadows = shadowsAllowed ? params.shadowMode : 0;
  r->lighting = lighting;
  r->footprints = params.surfaceFlag;
  r->depth = depth;
  // Taken from the geometric normal, before smoothing: positive when the ray meets the side the
  // normal points to.
  r->cos_incidence = -float(DVectorDot(hit->normal, incoming->direction));

  int32_t second = 0;
  Vector normal = ToVector(hit->normal);
  if (object && object->smooth) InterpolateNormal(normal, hit, &second);
  r->normal = r->bump_n = r->textureNormal = normal;
  // Only the texture lookup uses the mapped point and normal; lighting keeps the real ones.
  if (object && object->uvwData && object->layers) {
    MapToUVW(r->elementIndex, r->point, object, &r->texturePoint, &r->textureNormal);
  }

  int32_t cut = 0, useDefault = 1, flags = 0;
  Vector bumpSum;
  int32_t transferred = SelectTextureLayer(r, &cut, &useDefault, -1, SHADE_TRANSPARENCY | SHADE_BUMP | SHADE_FOOTPRINTS,
                                           &flags, &bumpSum);
  const DVector hitPoint = hit->point;
  bool straight = false;
  const bool footprints = r->footprints != 0;
  TextureLayer* layer = r->layer;
  if (!layer) {
    if (useDefault) {
      Vector diffuse, specular;
      GetRenderServices().ComputeIllumination.Call(r, &diffuse, &specular, 0.0f);
      VectorAdd(r->color, r->ambient, diffuse);
      // A cut-out surface lets the ray pass only where transparency is allowed; otherwise it stays
      // black and opaque.
      Clamp01(r->color);
    } else if (cut && transparencyAllowed) {
      r->transparency.Fill(1.0f);
      straight = true;
    }
  } else {
    RenderMaterial* material = layer->material;
    // Dropping the flags here keeps the later blocks from setting up or clamping what the caller
    // has disallowed.
    if (!reflectionAllowed) flags &= ~SHADE_REFLECTION;
    if (!transparencyAllowed) flags &= ~(SHADE_TRANSPARENCY | SHADE_VOLUMETRIC);
    if (lighting == 1) {
      if (flags & SHADE_TANGENTS) {
        ComputeTangentFrame(layer, r->normal, &r->bump_du, &r->bump_dv, context->scene.camera.v1);
      }
      if ((flags & SHADE_BUMP) && material) {
        material->Bump(r);
        Vector sum;
        VectorAdd(sum, r->bump_n, bumpSum);
        Vector::Normalized(r->bump_n, sum);
        // Perturbations that cancel out leave no direction to normalise, so the unbumped normal is
        // used.
        if (Vector::Length(r->bump_n) == 0.0f) r->bump_n = r->normal;
      }
    }
    const int32_t secondary =
        SHADE_REFLECTION | SHADE_TRANSPARENCY | SHADE_FILTERED_ENVIRONMENT | SHADE_VOLUMETRIC | SHADE_FOG_INSIDE;
    Vector mirror;
    if (flags & secondary) {
      ReflectDirection(mirror, incoming->direction, r->bump_n, hit->normal, r->cos_incidence);
      if (footprints) {
        // This has to come before the neighbour normals, since the sphere and smooth cases derive
        // them from the moved points.
        if (!transferred) {
          TransferRayDifferentials(r);
          transferred = 1;
        }
        Vector delta;
        VectorSub(delta, r->bump_n, r->normal);
        for (int32_t k = 0; k < 3; ++k) r->neighbourNormals[k] = r->normal;
        if (object && object->kind == RENDER_SPHERE) {
          for (int32_t k = 0; k < 3; ++k) {
            Vector radial;
            Vector::Normalized(r->neighbourNormals[k], VectorSub(radial, incoming->neighbourPoints[k], object->centre));
          }
        } else if (object && object->smooth && object->smoothNormals) {
          InterpolateNormals3(hit, second, incoming->neighbourPoints, r->neighbourNormals);
        }
        // The bump is evaluated once, and its offset from the smooth normal is applied to all
        // three neighbours.
        if (flags & SHADE_BUMP) {
          for (Vector& n : r->neighbourNormals) {
            Vector moved;
            Vector::Normalized(n, VectorAdd(moved, n, delta));
          }
        }
        if (flags & (SHADE_TRANSPARENCY | SHADE_VOLUMETRIC | SHADE_FOG_INSIDE)) {
          StraightOn(transmitted, incoming, hitPoint, true);
        }
        if (flags & (SHADE_REFLECTION | SHADE_FILTERED_ENVIRONMENT)) {
          reflected->origin = hitPoint;
          reflected->direction = ToDVector(mirror);
          reflected->mediumIndex = incoming->mediumIndex;
          for (int32_t k = 0; k < 3; ++k) {
            reflected->neighbourPoints[k] = incoming->neighbourPoints[k];
            const Vector& d = incoming->neighbourDirections[k];
            const Vector& n = r->neighbourNormals[k];
            Vector twice;
            // Each neighbour direction is mirrored at its own normal, so curvature widens or
            // narrows the footprint.
            VectorSub(reflected->neighbourDirections[k], d, VectorMulReal(twice, n, 2.0f * VectorDot(d, n)));
          }
        }
      } else {
        StraightOn(transmitted, incoming, hitPoint, false);
        if (flags & SHADE_REFLECTION) {
          reflected->origin = hitPoint;
          reflected->direction = ToDVector(mirror);
          reflected->mediumIndex = incoming->mediumIndex;
        }
      }
    }
    if (flags & SHADE_VOLUMETRIC) {
      r->transparency.Fill(1.0f);
    } else if (material) {
      // Shading runs after the ray setup so that the material can override a direction, for
      // example with a refracted one.
      material->Shade(r);
      Clamp01(r->color);
    }
    if (flags & SHADE_REFLECTION) {
      if (IsZero(reflected->direction)) {
        ReflectDirection(mirror, incoming->direction, r->bump_n, hit->normal, r->cos_incidence);
        reflected->direction = ToDVector(mirror);
        for (Vector& d : reflected->neighbourDirections) d = mirror;
      }
      Clamp01(r->reflection);
    }
    if (flags & SHADE_TRANSPARENCY) {
      if (IsZero(transmitted->direction)) {
        transmitted->direction = incoming->direction;
        for (Vector& d : transmitted->neighbourDirections) d = ToVector(incoming->direction);
      }
      Clamp01(r->transparency);
    }
  }
  const float v = object ? object->visibility : 1.0f;
  if (v < 1.0f) {
    // The invisible share passes straight through: visibility 0.25 and transparency 0.2 give 0.75
    // + 0.05 = 0.8.
    r->transparency = Vector(1.0f - v + v * r->transparency.x, 1.0f - v + v * r->transparency.y,
                             1.0f - v + v * r->transparency.z);
    r->color.Scale(v);
    r->reflection.Scale(v);
    straight = true;
  }
  if (straight) {
    // There is one transmitted ray for both shares, so a partly visible object loses the
    // material's refraction.
    StraightOn(transmitted, incoming, hitPoint, false);
    if (footprints) {
      // The neighbours must be moved before the next call copies them.
      if (!transferred) TransferRayDifferentials(r);
      StraightOn(transmitted, incoming, hitPoint, true);
    }
  }
}

}  // namespace vorlan
