/*
 * Picks the texture layer that shows at a point and works out where in the texture that point
 * falls. SelectTextureLayer walks an object's layers in order, projects the record's point through
 * each candidate, lets genlock remove layers, and then goes back over the mix layers just before
 * the chosen one. The projections write their results into the shared ShadingRecord, so
 * coordinates, footprint and bump fields change as layers are tried, and the mix pass saves and
 * restores them. DisplacePoint runs the same selection on a record it fills itself.
 */
#include "render/shade/texture_mapping.h"

#include <cmath>
#include <initializer_list>

#include "materials/shading/shading_record.h"
#include "platform/math/box.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/shade/shade_hit.h"
#include "render/shade/surface_geometry.h"
#include "scene/material.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {

constexpr float kPi = 3.14159265358979f;

// acos(tx / r) in 0..1 of a turn, without acos' loss of precision near 0 and pi.
float TurnOf(const Vector& t) { return std::atan2(std::fabs(t.z), t.x) / (2.0f * kPi); }

// The angle around the texture's y axis, 0..1, with the offset rule.
float AroundAxis(const TextureLayer* layer, const Vector& t) {
  float u0 = TurnOf(t);
  if (t.z < 0.0f) u0 = 1.0f - u0;
  // The shifted angle is brought to the sign of lengthX, so that the product with the inverse
  // length is not negative. For u0 = 0.25 and no offset, a length of 1 gives 0.25, while a length
  // of -1 gives (0.25 - 1) * -1 = 0.75, the texture running backwards.
  float u1 = u0 - layer->offsetX;
  if (layer->lengthX > 0.0f && u1 < 0.0f) u1 += 1.0f;
  if (layer->lengthX < 0.0f && u1 > 0.0f) u1 -= 1.0f;
  return layer->inverseLengthX * u1;
}

// The cube face of a texture-space normal: 0 x, 1 y, 2 z.
int32_t CubeFace(const Vector& n) {
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  // Ties need a fixed winner so that an edge gets one face: x equal to y and above z goes to y,
  // and a tie with z for the largest goes to z, as does a zero normal.
  if (ax > ay && ax > az) return 0;
  if (ay >= ax && ay > az) return 1;
  return 2;
}

// Reading 0 for a layer without a material lets callers test flag bits before they check the
// pointer.
int32_t FlagsOf(const TextureLayer* layer) { return layer->material ? layer->material->renderFlags : 0; }

// The layer's coordinates for the record's texture point; its coverage.
int32_t Coordinates(ShadingRecord* r, const TextureLayer* layer, int32_t pointIndex) {
  return ProjectTexture(layer, r->object, r->elementIndex, r->point, r->texturePoint, r->textureNormal, &r->uvw,
                        pointIndex, r->context);
}

// Coordinates for a layer whose material wants a footprint: the ray
// differentials move onto the surface once per selection.
int32_t FilteredCoordinates(ShadingRecord* r, const TextureLayer* layer, int32_t* transferred) {
  // The transferred flag is shared by the calls of one selection, because the neighbour points are
  // changed in place and must not be moved twice. Frontal layers skip the move, as their footprint
  // comes from the film size alone.
  if (layer->projection != PROJECTION_FRONTAL && !*transferred && r->ray) {
    TransferRayDifferentials(r);
    *transferred = 1;
  }
  return ProjectTextureFiltered(r, layer);
}

// Genlock: 1 when the key cuts the layer out at the record's point.
int32_t CutOut(ShadingRecord* r, TextureLayer* layer) {
  // The difference is cleared first, so a material that leaves gen_col alone counts as a match
  // wherever gen_range is not negative. The limits are inclusive and x, y and z must all lie
  // within them.
  r->gen_col.Fill(0.0f);
  layer->material->GetGenlock(r);
  return std::fabs(r->gen_col.x) <= r->gen_range.x && std::fabs(r->gen_col.y) <= r->gen_range.y &&
                 std::fabs(r->gen_col.z) <= r->gen_range.z
             ? 1
             : 0;
}

Vector CameraXAxis(const RenderContext* context) { return context ? context->scene.camera.v1 : Vector(1, 0, 0); }

}  // namespace

int32_t ProjectTextureFiltered(ShadingRecord* r, const TextureLayer* layer) {
  const float ix = layer->inverseLengthX, iy = layer->inverseLengthY;
  const RenderContext* context = r->context;
  if (layer->projection == PROJECTION_FRONTAL) {
    if (context && context->filmWidth != 0.0f && context->filmHeight != 0.0f) {
      const float a = float(context->params.oversampling);
      // Half a pixel of the film, widened by the oversampling: with ix 1, oversampling 2 and a
      // film 800 wide, this is 2 * 0.5 / 800 = 0.00125. It is the same for the whole image, so no
      // ray is needed.
      r->footprint.x = ix * a * 0.5f / context->filmWidth;
      r->footprint.y = iy * a * 0.5f / context->filmHeight;
    }
    return Coordinates(r, layer, -1);
  }
  const int32_t covered = Coordinates(r, layer, -1);
  // Without a ray there are no neighbour points, and the record keeps the footprint it had.
  if (!r->ray) return covered;
  const RenderObject* object = r->object;
  const Vector hit = r->uvw;
  Vector low = hit, high = hit;
  const bool aroundAxis = layer->projection == PROJECTION_SPHERICAL || layer->projection == PROJECTION_CYLINDRICAL;
  const bool uv = layer->projection == PROJECTION_UV;
  const bool seamU = aroundAxis || (uv && object && object->uvCyclicX);
  const bool seamV = uv && object && object->uvCyclicY;
  // A neighbour across the seam counts from the hit's side of it.
  auto nearSide = [](float value, float reference, float period) {
    // One full turn or UV period spans the inverse length in texture units. With period 1, a hit
    // at 0.02 and a neighbour at 0.98, the neighbour becomes -0.02, so the half extent is 0.02 and
    // not 0.48.
    if (value - reference > 0.5f * period) return value - period;
    if (reference - value > 0.5f * period) return value + period;
    return value;
  };
  for (const Vector& neighbour : r->ray->neighbourPoints) {
    // The neighbour itself stands in as texture point, since MapToUVW may write nothing. Starting
    // uvw from the hit keeps z equal for projections that set just x and y, so they add no extent
    // in z.
    Vector texturePoint = neighbour, textureNormal = r->textureNormal, uvw = hit;
    if (object && object->uvwData) MapToUVW(r->elementIndex, neighbour, object, &texturePoint, &textureNormal);
    // The coverage result is ignored on purpose: a neighbour beyond the layer's edge still counts
    // towards the footprint, and the hit alone decides whether the layer covers.
    ProjectTexture(layer, object, r->elementIndex, neighbour, texturePoint, textureNormal, &uvw, -1, context);
    if (seamU) uvw.x = nearSide(uvw.x, hit.x, std::fabs(ix));
    if (seamV) uvw.y = nearSide(uvw.y, hit.y, std::fabs(iy));
    BoxExtend(low, high, uvw.x, uvw.y, uvw.z);
  }
  r->footprint = Vector(0.5f * (high.x - low.x), 0.5f * (high.y - low.y), 0.5f * (high.z - low.z));
  return covered;
}

void InterpolateUV(const RenderObject* object, int32_t element, const Vector& point, float* u, float* v) {
  *u = *v = 0.0f;
  FaceWeights w;
  if (element == 0 || !object || !object->uvData || !WeighFacePoint(object, element, point, nullptr, &w)) return;
  float us[3], vs[3];
  for (int32_t k = 0; k < 3; ++k) us[k] = object->uvData[w.corners[k]].u, vs[k] = object->uvData[w.corners[k]].v;
  // Across a cyclic seam corners 0 and 2 move by one towards corner 1.
  auto wrap = [](float* c) {
    for (int32_t k : {0, 2}) {
      const float gap = c[k] - c[1];
      // For corners 0.9, 0.1 and 0.1 the first gap is 0.8, so corner 0 becomes -0.1 and the blend
      // runs the short way through the seam. Gaps above 1 are left alone, as they span more than
      // one period.
      if (gap > 0.5f && gap <= 1.0f) c[k] -= 1.0f;
      if (gap < -0.5f && gap >= -1.0f) c[k] += 1.0f;
    }
  };
  if (object->uvCyclicX) wrap(us);
  if (object->uvCyclicY) wrap(vs);
  const float inverse = w.area != 0.0f ? 1.0f / w.area : 0.0f;
  *u = (w.wa * us[0] + w.wc * us[1] + w.wb * us[2]) * inverse;
  *v = (w.wa * vs[0] + w.wc * vs[1] + w.wb * vs[2]) * inverse;
  // Moved corners can give a blend outside 0..1; -0.05, for example, comes back as 0.95.
  if (object->uvCyclicX) *u -= std::floor(*u);
  if (object->uvCyclicY) *v -= std::floor(*v);
}

int32_t ProjectTexture(const TextureLayer* layer, const RenderObject* object, int32_t element, const Vector& point,
                       const Vector& texturePoint, const Vector& textureNormal, Vector* uvw, int32_t pointIndex,
                       const RenderContext* context) {
  Vector t = texturePoint;
  t.MulMatrix(layer->inverse);
  // This case passes on all three coordinates and covers everywhere, whatever the tile flag. The
  // projections below write x and y and leave z as the caller set it.
  if (layer->projection == kProjectionNone) {
    *uvw = t;
    return 1;
  }
  const float ix = layer->inverseLengthX, iy = layer->inverseLengthY;
  const float ox = layer->offsetX, oy = layer->offsetY;
  const float r = std::sqrt(t.x * t.x + t.z * t.z);
  float u = 0.0f, v = 0.0f;
  switch (layer->projection) {
    case PROJECTION_FLAT:
    case PROJECTION_SPATIAL:
      // Half of t.x makes the span -1..1 one unit wide: with ix 1 and ox -0.5 it maps to u 0..1. v
      // is subtracted from 1 so that it falls as t.y rises.
      u = ix * (0.5f * t.x - ox);
      v = 1.0f - (0.5f * t.y - oy) * iy;
      break;
    case PROJECTION_CYLINDRICAL:
      u = r > 0.0f ? AroundAxis(layer, t) : 0.0f;
      v = 1.0f - (0.5f * t.y - oy) * iy;
      break;
    case PROJECTION_CUBIC: {
      Vector n;
      // The face follows the normal's direction in the layer's own space, so the normal is turned
      // by the inverse without its offset.
      Vector::MulMatrixDirection(n, textureNormal, layer->inverse);
      const int32_t face = CubeFace(n);
      if (face == 0) {
        u = (0.5f * t.z - ox) * ix;
        if (n.x < 0.0f) u = 1.0f - u;
        v = 1.0f - (0.5f * t.y - oy) * iy;
      } else if (face == 1) {
        u = (0.5f * t.x - ox) * ix;
        const float w = (0.5f * t.z - oy) * iy;
        v = n.y >= 0.0f ? 1.0f - w : w;
      } else {
        u = (0.5f * t.x - ox) * ix;
        if (n.z >= 0.0f) u = 1.0f - u;
        v = 1.0f - (0.5f * t.y - oy) * iy;
      }
      break;
    }
    case PROJECTION_FRONTAL: {
      const float x = context ? (float(context->sampleX) - context->filmX) / context->filmWidth : 0.0f;
      const float y = context ? (float(context->sampleY) - context->filmY) / context->filmHeight : 0.0f;
      u = ix * (x - ox);
      v = 1.0f - (1.0f - y - oy) * iy;
      break;
    }
    case PROJECTION_UV: {
      float s = 0.0f, tt = 0.0f;
      // A negative index means a point within the face, which is blended from the corners. A mesh
      // point reads its own pair, so the result does not depend on which face it was reached
      // through; an index past the point count gives (0, 0).
      if (pointIndex < 0) {
        InterpolateUV(object, element, point, &s, &tt);
      } else if (object && object->uvData && pointIndex < object->pointCount) {
        s = object->uvData[pointIndex].u;
        tt = object->uvData[pointIndex].v;
      }
      u = (s - ox) * ix;
      v = (tt + oy) * iy;
      break;
    }
    case PROJECTION_SHRINK_WRAP: {
      float u0 = 0.0f, o = t.y > 0.0f ? 0.0f : 1.0f;
      if (r > 0.0f) {
        u0 = TurnOf(t);
        if (t.z < 0.0f) u0 = 1.0f - u0;
        // The latitude becomes a radius o from 0 at the top pole to 1 at the bottom one, and the
        // longitude an angle in a disc centred in the texture. On the equator at u0 = 0, o is 0.5
        // and u is (0.5 + 1) * 0.5 = 0.75 before offset and length.
        o = 0.5f - std::atan(t.y / r) / kPi;
      }
      const float a = 2.0f * kPi * u0;
      u = ((o * std::cos(a) + 1.0f) * 0.5f - ox) * ix;
      v = ((o * std::sin(a) + 1.0f) * 0.5f - oy) * iy;
      break;
    }
    default:  // spherical
      if (r > 0.0f) {
        u = AroundAxis(layer, t);
        v = 1.0f - (std::atan(t.y / r) / kPi - oy) * iy;
      } else {
        // On the axis t.y / r has no value, so the poles are set directly, without the layer's
        // offset or length.
        v = t.y > 0.0f ? 0.0f : 1.0f;
      }
      break;
  }
  uvw->x = u;
  uvw->y = v;
  if (layer->flags & LAYER_TILE) return 1;
  return u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f ? 1 : 0;
}

void ComputeTangentFrame(const TextureLayer* layer, const Vector& normal, Vector* bumpDu, Vector* bumpDv,
                         const Vector& cameraX) {
  const Vector& a = layer->matrix.v1;
  const Vector& c = layer->matrix.v3;
  Vector cross;
  auto fromSide = [&](const Vector& side) {
    // Both vectors come from cross products with the normal, which keeps them perpendicular to it.
    // A side parallel to the normal gives no direction, and both then end up zero.
    Vector::Normalized(*bumpDv, VectorCross(cross, side, normal));
    VectorCross(*bumpDu, normal, *bumpDv);
  };
  switch (layer->projection) {
    case PROJECTION_FLAT:
    case PROJECTION_SPATIAL:
      fromSide(a);
      break;
    case PROJECTION_FRONTAL:
      fromSide(cameraX);
      break;
    case PROJECTION_CUBIC: {
      Vector n, side;
      Vector::MulMatrixDirection(n, normal, layer->inverse);
      // The face and the sign tests must match those of the cubic case in ProjectTexture: u is
      // flipped there for n.x < 0 on the x faces and for n.z >= 0 on the z faces, and the side
      // vector is negated for the same signs.
      const int32_t face = CubeFace(n);
      if (face == 0) {
        side = c;
        if (n.x < 0.0f) Vector::Negated(side, side);
      } else if (face == 1) {
        side = a;
      } else {
        side = a;
        if (!(n.z < 0.0f)) Vector::Negated(side, side);
      }
      fromSide(side);
      break;
    }
    case PROJECTION_SPHERICAL:
    case PROJECTION_CYLINDRICAL:
    case PROJECTION_UV:
    case PROJECTION_SHRINK_WRAP:
    case kProjectionNone: {
      Vector n, pc, pa;
      Vector::MulMatrixDirection(n, normal, layer->inverse);
      // In layer axes this is (-n.z, 0, n.x), at right angles to both the normal and the y axis,
      // so it runs around the axis. A normal of (1, 0, 0) gives the layer's z axis. A normal along
      // y gives zero, which the fallback below replaces.
      VectorSub(cross, VectorMulReal(pc, c, n.x), VectorMulReal(pa, a, n.z));
      Vector::Normalized(*bumpDu, cross);
      if (Vector::Length(*bumpDu) == 0.0f) Vector::Normalized(*bumpDu, normal);
      VectorCross(*bumpDv, *bumpDu, normal);
      break;
    }
    default:
      break;
  }
}

int32_t SelectTextureLayer(ShadingRecord* r, int32_t* cut, int32_t* useDefault, int32_t pointIndex,
                           int32_t requestMask, int32_t* flags, Vector* bumpSum) {
  *cut = 0;
  *useDefault = 1;
  r->layer = nullptr;
  r->objectMatrices = nullptr;
  const RenderObject* object = r->object;
  if (!object || !object->layers) return 0;
  int32_t mixStart = -1, chosen = -1, transferred = 0;
  for (int32_t k = 0; k < object->layerCount; ++k) {
    TextureLayer* layer = object->layers + k;
    if (layer->mix) {
      // Mix layers are not chosen themselves. mixStart marks where an unbroken run of mixable ones
      // begins; a mix layer that is not mixable, a layer that does not cover, or one cut out by
      // genlock ends the run, so that it cannot reach a later layer.
      if (layer->material && (FlagsOf(layer) & SHADE_MIXABLE)) {
        if (mixStart < 0) mixStart = k;
      } else {
        mixStart = -1;
      }
      continue;
    }
    const int32_t f = FlagsOf(layer) & requestMask;
    const int32_t covers =
        (f & SHADE_FOOTPRINTS) ? FilteredCoordinates(r, layer, &transferred) : Coordinates(r, layer, pointIndex);
    if (!covers) {
      mixStart = -1;
      continue;
    }
    // Layer and flags go into the record before the genlock test, because the material is handed
    // the record there. The casts extend the sign, so a flag byte with its top bit set becomes
    // negative.
    r->layerFlags = int32_t(int8_t(layer->flags));
    r->layer = layer;
    chosen = k;
    if (!(FlagsOf(layer) & SHADE_GENLOCK) || !layer->material) break;
    *cut = CutOut(r, layer);
    // A layer cut out is dropped and the search goes on behind it. useDefault stays 0 from then
    // on, even when a later layer is chosen.
    if (!*cut) break;
    r->layer = nullptr;
    chosen = -1;
    mixStart = -1;
    *useDefault = 0;
  }
  // flags is not written when no layer is chosen, so callers must set it to 0 first.
  if (chosen < 0) return transferred;
  TextureLayer* layer = object->layers + chosen;
  *flags = FlagsOf(layer);
  // The layer's matrix and inverse lie together as the record's matrix pair.
  static_assert(sizeof(ObjectMatrices) == 2 * sizeof(Matrix));
  // The cast needs matrix and inverse to be adjacent and in this order in TextureLayer; the
  // assertion checks the size of the pair and not the layout of the layer.
  r->objectMatrices = reinterpret_cast<const ObjectMatrices*>(&layer->matrix);
  if (mixStart < 0 || !(*flags & SHADE_MIXABLE)) return transferred;

  // Projecting and bumping the mix layers overwrites these fields, which belong to the chosen
  // layer, so they are put back after the loop.
  const Vector du = r->bump_du, dv = r->bump_dv, footprint = r->footprint, uvw = r->uvw, bump = r->bump_n;
  for (int32_t k = mixStart; k < chosen; ++k) {
    TextureLayer* mixed = object->layers + k;
    if (!mixed->mix || !mixed->material) continue;
    const int32_t covers = (FlagsOf(mixed) & requestMask & SHADE_FOOTPRINTS)
                               ? FilteredCoordinates(r, mixed, &transferred)
                               : Coordinates(r, mixed, pointIndex);
    if (!covers) continue;
    r->layerFlags = int32_t(int8_t(mixed->flags));
    const int32_t mixedFlags = FlagsOf(mixed);
    if ((mixedFlags & SHADE_GENLOCK) && CutOut(r, mixed)) continue;
    if ((mixedFlags & SHADE_BUMP) && (requestMask & SHADE_BUMP)) {
      ComputeTangentFrame(mixed, r->normal, &r->bump_du, &r->bump_dv, CameraXAxis(r->context));
      mixed->material->Bump(r);
      *flags |= SHADE_BUMP;
      Vector moved;
      bumpSum->Add(VectorSub(moved, r->bump_n, bump));
      // Each mix layer bends the same starting normal, and its deviation alone is added to
      // bumpSum. Without this reset the next layer would count the earlier deviation again.
      r->bump_n = bump;
    }
    if (requestMask & SHADE_TRANSPARENCY) {
      mixed->material->GetSurfaceColors(&r->uvw, &r->footprint, &r->textureNormal, r->time, r->layerFlags, 1, 1,
                                        &r->mixColor, &r->mixLuminance, &r->mixTransparency, &r->mixReflection);
    }
  }
  r->bump_du = du, r->bump_dv = dv, r->footprint = footprint, r->uvw = uvw, r->bump_n = bump;
  r->layerFlags = int32_t(int8_t(layer->flags));
  auto any = [](const Vector& v) { return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f; };
  if (any(r->mixReflection)) *flags |= SHADE_REFLECTION;
  if (any(r->mixTransparency)) *flags |= SHADE_TRANSPARENCY;
  return transferred;
}

Vector DisplacePoint(RenderContext* context, RenderObject* object, const Vector& point, const Vector& direction,
                     const Vector& texturePoint, const Vector& normal, int32_t element, int32_t pointIndex) {
  ShadingRecord r;
  r.surface = 1;
  r.fps = context->scene.framesPerSecond;
  r.time = context->scene.timeSeconds;
  r.context = context;
  r.object = object;
  r.point = point;
  r.displacementDirection = direction;
  r.texturePoint = texturePoint;
  r.normal = r.bump_n = r.textureNormal = normal;
  r.elementIndex = element;
  int32_t cut = 0, useDefault = 0, flags = 0;
  Vector bumpSum;
  // Asking for displacement alone masks out the footprint bit, so the layers are projected with
  // pointIndex and need no ray. Genlock still applies, and a point whose layer is cut out or does
  // not displace comes back as given.
  SelectTextureLayer(&r, &cut, &useDefault, pointIndex, SHADE_DISPLACEMENT, &flags, &bumpSum);
  if (r.layer && (flags & SHADE_DISPLACEMENT) && r.layer->material) r.layer->material->Displace(&r);
  return r.point;
}

}  // namespace vorlan
