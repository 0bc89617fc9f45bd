/*
 * Works out the light arriving at a surface point. LightContribution takes one light through
 * direction, cone, distance fade, texture filter and shadow in that order, so the costly shadow
 * step is reached only by light bright enough to matter. SumIllumination adds diffuse and specular
 * parts over the context's illuminating lights, or uses the automatic light in their place, and
 * the two ComputeIllumination entries feed it from a record or from the caller's vectors.
 * ComputeLightAt adds colours without regard to a normal. Materials reach the three entries
 * through the service table after InstallIlluminationServices has run.
 */
#include "render/shade/illumination.h"

#include <cmath>

#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "render/context/render_context.h"
#include "render/convert/render_light.h"
#include "render/intersect/hit_record.h"
#include "render/intersect/ray_queries.h"
#include "render/intersect/transparency_at_hit.h"
#include "render/shadow/shadow_map.h"

namespace vorlan {
namespace {

// Below one step of an 8-bit channel a light is not worth its shadow test.
constexpr float kDarkLight = 0.003f;

Vector ToVector(const DVector& d) { return Vector(float(d.x), float(d.y), float(d.z)); }

// Sums diffuse and specular light over the lights for one point and normal.
void SumIllumination(RenderContext* context, Vector* diffuse, Vector* specular, float exponent, const Vector& point,
                     const Vector& normal, const Vector& rayDirection, float cosIncidence, int32_t shadows,
                     int32_t originElement) {
  diffuse->Fill(0.0f);
  specular->Fill(0.0f);
  if (context->params.autoLight) {
    const Vector& l = context->autoLightDirection;
    const float c = VectorDot(l, normal);
    // Light and viewer must lie on the same side of the surface, so both cosines need the same
    // sign. Written as a negated test, it also turns away NaN.
    if (!(c * cosIncidence > 0.0f)) return;
    diffuse->Fill(std::fabs(c));
    if (exponent > 0.0f) {
      Vector rf, twice;
      // rf is l - 2c * normal, the mirror direction turned round to run along the viewing ray.
      // With l and normal both (0, 0, 1), c is 1 and rf is (0, 0, -1), which a ray looking
      // straight down matches with s = 1.
      VectorSub(rf, l, RealMulVector(twice, 2.0f * c, normal));
      const float s = VectorDot(rf, rayDirection);
      if (s > 0.0f) specular->Fill(std::pow(s, exponent));
    }
    return;
  }
  const RenderLight* lights = context->scene.firstIlluminating;
  for (int32_t k = 0; lights && k < context->scene.illuminatingCount; ++k) {
    Vector colour, l;
    float c = 0.0f;
    if (!LightContribution(&colour, &c, &l, &point, &normal, lights + k, &cosIncidence, shadows, originElement,
                           context)) {
      continue;
    }
    Vector part;
    diffuse->Add(VectorMulReal(part, colour, std::fabs(c)));
    if (exponent > 0.0f) {
      Vector rf, twice;
      VectorSub(rf, l, RealMulVector(twice, 2.0f * c, normal));
      const float s = VectorDot(rf, rayDirection);
      // A negative s would give NaN from pow with a fractional exponent, so it is left out.
      if (s > 0.0f) specular->Add(VectorMulReal(part, colour, std::pow(s, exponent)));
    }
  }
}

}  // namespace

Vector LightTextureFilter(RenderContext* context, const RenderLight* light, const Vector& point) {
  if (!light->layers || light->layerCount <= 0) return Vector(1.0f, 1.0f, 1.0f);
  // The context's spare object record carries the light's layers, so they go through the same
  // transparency lookup as the layers of a surface.
  RenderObject& carrier = context->lightObject;
  carrier.layers = light->layers;
  carrier.layerCount = light->layerCount;
  HitRecord hit;
  hit.object = &carrier;
  hit.point.Set(point.x, point.y, point.z);
  hit.normal.Set(0, 1, 0);
  Vector through;
  return TransparencyAtHit(context, through, &hit);
}

int32_t LightContribution(Vector* colour, float* cosine, Vector* direction, const Vector* point,
                          const Vector* normal, const RenderLight* light, const float* cosIncidence,
                          int32_t shadows, int32_t originElement, RenderContext* context) {
  const Vector& axis = light->matrix.v3;
  const Vector& position = light->matrix.offset;
  // This writes straight into the caller's direction, so after an answer of 0 it may be set but
  // not yet of unit length.
  Vector& l = *direction;
  if (light->parallel) {
    l = Vector(-axis.x, -axis.y, -axis.z);
  } else {
    VectorSub(l, position, *point);
  }
  const bool withCosine = cosine && cosIncidence;
  if (withCosine) {
    *cosine = VectorDot(l, *normal);
    // l still has its full length here. That does not change the sign, so lights on the wrong side
    // leave before the square root; the cosine is divided by the length further down.
    if (!(*cosine * *cosIncidence > 0.0f)) return 0;
  }
  float f = 1.0f;
  float falloff;
  if (light->parallel) {
    Vector d;
    VectorSub(d, *point, position);
    float h = VectorDot(d, axis);
    if (light->sceneLight) {
      if (!(h > 0.0f)) return 0;
    } else {
      h = std::fabs(h);
    }
    if (light->spot) {
      // For a parallel spot coneValue is the squared radius of a cylinder. Squared distance minus
      // squared height is the squared distance from the axis.
      const float r2 = VectorDot(d, d) - h * h;
      if (r2 > light->coneValue) return 0;
      if (light->softLight) {
        // A cylinder without a radius has no inside to fade over.
        if (!(light->coneValue > 0.0f)) return 0;
        f = 1.0f - r2 / light->coneValue;
      }
    }
    falloff = h;
  } else {
    float len = std::sqrt(VectorDot(l, l));
    float s = 0.0f;
    if (light->spot) {
      // l points towards the light, so s is minus len times the cosine of the angle off the axis,
      // and coneValue is minus the cosine of the half angle. For 30 degrees that is -0.866: a
      // point 20 degrees off has s = -0.940 * len and passes, one 40 degrees off has -0.766 * len
      // and does not. A length of 0 fails as well.
      s = VectorDot(axis, l);
      if (!(light->coneValue * len > s)) return 0;
    } else if (!(len > 0.0f)) {
      return 0;
    }
    if (len > 0.0f) {
      l.Scale(1.0f / len);
      if (withCosine) *cosine /= len;
    }
    if (light->softLight && light->spot) f = 1.0f - (len + s) / ((light->coneValue + 1.0f) * len);
    falloff = len;
  }
  if (light->decrease) {
    // The falloff is not negative, so a distance of 0 is refused here and the division below does
    // not meet it.
    if (!(falloff < light->distance)) return 0;
    f *= 1.0f - falloff / light->distance;
  }
  VectorMulReal(*colour, light->colour, f);
  if (light->layers && light->layerCount > 0 && context) {
    VectorMulComponents(*colour, *colour, LightTextureFilter(context, light, *point));
  }
  if (!(colour->x > kDarkLight || colour->y > kDarkLight || colour->z > kDarkLight)) return 0;
  // Maps are preferred where they were made; soft shadows without maps cast
  // none, hard shadows trace a ray towards the light.
  if (shadows && light->shadowType != 0) {
    if (light->shadowMaps[0]) {
      colour->Scale(ShadowFactor(*point, light->inverseMatrix, light->spot, light->shadowMaps));
    } else if (light->shadowType == 2) {
      TraceShadowRay(context, light, *point, l, falloff, originElement, colour);
    }
  }
  // A shadow may have taken the colour down to zero; the answer is still 1 and the caller adds
  // nothing.
  return 1;
}

void ComputeIllumination(ShadingRecord* record, Vector* diffuse, Vector* specular, float exponent) {
  if (!record->lighting) {
    diffuse->Fill(1.0f);
    specular->Fill(0.0f);
    return;
  }
  const Vector rayDirection = record->ray ? ToVector(record->ray->direction) : Vector();
  SumIllumination(record->context, diffuse, specular, exponent, record->point, record->bump_n, rayDirection,
                  record->cos_incidence, record->shadows, record->elementIndex);
}

void ComputeIlluminationAt(ShadingRecord* record, Vector* diffuse, Vector* specular, float exponent,
                           const Vector* point, const Vector* geometricNormal, const Vector* shadingNormal,
                           const Vector* rayDirection, int32_t shadows) {
  // The geometric normal settles which side is seen, while the shading normal sets the brightness.
  const float cosIncidence = -VectorDot(*geometricNormal, *rayDirection);
  SumIllumination(record->context, diffuse, specular, exponent, *point, *shadingNormal, *rayDirection,
                  cosIncidence, shadows, 0);
}

void ComputeLightAt(ShadingRecord* record, Vector* colour, const Vector* point, int32_t shadows) {
  RenderContext* context = record->context;
  if (context->params.autoLight) {
    colour->Fill(1.0f);
    return;
  }
  colour->Fill(0.0f);
  const RenderLight* lights = context->scene.firstIlluminating;
  for (int32_t k = 0; lights && k < context->scene.illuminatingCount; ++k) {
    Vector one, l;
    // l is passed as the normal too, only to fill the argument: with no cosine asked for, the
    // normal is not read.
    if (LightContribution(&one, nullptr, &l, point, &l, lights + k, nullptr, shadows, 0, context)) colour->Add(one);
  }
}

void InstallIlluminationServices() {
  RenderServices& services = GetRenderServices();
  services.ComputeIllumination.Set(&ComputeIllumination);
  services.ComputeIlluminationAt.Set(&ComputeIlluminationAt);
  services.ComputeLightAt.Set(&ComputeLightAt);
}

}  // namespace vorlan
