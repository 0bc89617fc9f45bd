/*
 * Blends two materials with the fixed weights 1 - v and v. Where both parts work on the same
 * shading record, the second runs first, its results are saved, the record is put back and the
 * first runs, so that neither sees the other's output. WhoHas decides from the parts' cached
 * renderFlags whether one part answers alone or both are mixed, so those words must be current
 * before the queries it steers.
 */
#include "render/materials/mixed_material.h"

#include <cmath>

#include "materials/glow_params.h"
#include "materials/shading/shading_record.h"
#include "platform/math/vector.h"

namespace vorlan {

namespace {

// The unit direction of the weighted sum; zero when the sum is zero.
DVector MixDirection(const DVector& a, const DVector& b, double wa, double wb) {
  DVector sum;
  sum.Set(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z);
  const double length = std::sqrt(DVectorDot(sum, sum));
  // Opposite directions of equal weight cancel to length zero. Written as a negation, the test
  // also catches a length that is not a number.
  if (!(length > 0.0)) {
    sum.Set(0.0, 0.0, 0.0);
    return sum;
  }
  sum.Set(sum.x / length, sum.y / length, sum.z / length);
  return sum;
}

}  // namespace

// v is the share of the second material: 0.25 gives weights 0.75 and 0.25. It is not clamped here.
MixedMaterial::MixedMaterial(RenderMaterial* a, RenderMaterial* b, float v)
    : first(a), second(b), firstWeight(1.0f - v), secondWeight(v) {}

int32_t MixedMaterial::GetType() {
  return MATERIAL_MIXED;
}

// Asks the parts afresh, unlike WhoHas, which reads their cached words.
int32_t MixedMaterial::GetRenderFlags() {
  return first->GetRenderFlags() | second->GetRenderFlags();
}

// kBoth also covers the case where neither part has the bit, so a caller to whom that matters must
// test again, as GetFog does.
MixedMaterial::Side MixedMaterial::WhoHas(int32_t bit) const {
  const bool a = (first->renderFlags & bit) != 0;
  const bool b = (second->renderFlags & bit) != 0;
  if (a && !b) return Side::kFirst;
  if (b && !a) return Side::kSecond;
  return Side::kBoth;
}

Vector MixedMaterial::Mix(const Vector& a, const Vector& b) const {
  return Vector(Mix(a.x, b.x), Mix(a.y, b.y), Mix(a.z, b.z));
}

// A part without the bit counts as leaving the vector where it started, so the other part's move
// is mixed with the start value. Scaling the result instead would drag a point or normal towards
// zero.
void MixedMaterial::MixMovedVector(ShadingRecord* record, Vector* field, int32_t bit,
                                   void (RenderMaterial::*operation)(ShadingRecord*)) {
  const Vector start = *field;
  switch (WhoHas(bit)) {
    case Side::kFirst:
      (first->*operation)(record);
      *field = Mix(*field, start);
      break;
    case Side::kSecond:
      (second->*operation)(record);
      *field = Mix(start, *field);
      break;
    case Side::kBoth: {
      (second->*operation)(record);
      // Keeps the second part's result before the field is reset, so the first part moves the same
      // start vector.
      const Vector moved = *field;
      *field = start;
      (first->*operation)(record);
      *field = Mix(*field, moved);
      break;
    }
  }
}

void MixedMaterial::Displace(ShadingRecord* record) {
  MixMovedVector(record, &record->point, VOL_DISPLACEMENT, &RenderMaterial::Displace);
}

void MixedMaterial::Bump(ShadingRecord* record) {
  MixMovedVector(record, &record->bump_n, VOL_BUMP, &RenderMaterial::Bump);
}

// Both parts shade, whatever their flags. The ray directions are saved beforehand because a part
// may rewrite them in place through the record.
void MixedMaterial::Shade(ShadingRecord* r) {
  Ray* reflected = r->reflectedRay;
  Ray* transmitted = r->transmittedRay;
  const DVector reflectedStart = reflected ? reflected->direction : DVector();
  const DVector transmittedStart = transmitted ? transmitted->direction : DVector();

  second->Shade(r);
  const Vector color = r->color, transparency = r->transparency, reflection = r->reflection;
  const DVector reflectedB = reflected ? reflected->direction : DVector();
  const DVector transmittedB = transmitted ? transmitted->direction : DVector();
  // Clears what the second part left, so a first part that skips or adds to an output does not
  // carry it into the mix.
  r->color = r->transparency = r->reflection = Vector();
  if (reflected) reflected->direction = reflectedStart;
  if (transmitted) transmitted->direction = transmittedStart;

  first->Shade(r);
  r->color = Mix(r->color, color);
  // This tests the mixture's own cached flags, not those of the parts. When the test fails, the
  // record keeps the reflection and ray direction left by the first part, which ran last.
  if (r->reflectionMode != 0 && (renderFlags & VOL_REFLECTANCE)) {
    r->reflection = Mix(r->reflection, reflection);
    // A weighted sum of unit directions is usually shorter than 1, so it is normalised again.
    if (reflected) reflected->direction = MixDirection(reflected->direction, reflectedB, firstWeight, secondWeight);
  }
  if (r->transparencyMode != 0 && (renderFlags & VOL_TRANSPARENCY)) {
    r->transparency = Mix(r->transparency, transparency);
    if (transmitted) {
      transmitted->direction = MixDirection(transmitted->direction, transmittedB, firstWeight, secondWeight);
    }
  }
}

void MixedMaterial::GetTransparency(ShadingRecord* r) {
  const Vector start = r->transparency;
  switch (WhoHas(VOL_TRANSPARENCY)) {
    case Side::kFirst:
      first->GetTransparency(r);
      r->transparency.Scale(firstWeight);
      break;
    case Side::kSecond:
      second->GetTransparency(r);
      r->transparency.Scale(secondWeight);
      break;
    case Side::kBoth: {
      second->GetTransparency(r);
      const Vector b = r->transparency;
      r->transparency = start;
      first->GetTransparency(r);
      r->transparency = Mix(r->transparency, b);
      break;
    }
  }
}

void MixedMaterial::GetGenlock(ShadingRecord* r) {
  const Vector startColor = r->gen_col, startRange = r->gen_range;
  switch (WhoHas(VOL_GENLOCK)) {
    case Side::kFirst:
      first->GetGenlock(r);
      // Only the range shrinks with the weight. The key colour stays whole, since scaling it would
      // key on a different colour.
      r->gen_range.Scale(firstWeight);
      break;
    case Side::kSecond:
      second->GetGenlock(r);
      r->gen_range.Scale(secondWeight);
      break;
    case Side::kBoth: {
      second->GetGenlock(r);
      const Vector color = r->gen_col, range = r->gen_range;
      r->gen_col = startColor;
      r->gen_range = startRange;
      first->GetGenlock(r);
      r->gen_col = Mix(r->gen_col, color);
      r->gen_range = Mix(r->gen_range, range);
      break;
    }
  }
}

// With glow on one side only, the inner and outer values are scaled by that part's weight, while
// colour and radius stay as they are. If neither part has the flag, the last branch answers with
// the second part's scaled values.
void MixedMaterial::GetGlow(GlowParams* out) {
  GlowParams a, b;
  first->GetGlow(&a);
  second->GetGlow(&b);
  const bool inA = (first->renderFlags & VOL_GLOW) != 0;
  const bool inB = (second->renderFlags & VOL_GLOW) != 0;
  if (inA && inB) {
    // A flag cannot be blended, so the first part's choice stands.
    out->plainColor = a.plainColor;
    out->color = Mix(a.color, b.color);
    out->inner = Mix(a.inner, b.inner);
    out->outer = Mix(a.outer, b.outer);
    out->radius = Mix(a.radius, b.radius);
  } else if (inA) {
    *out = a;
    out->inner *= firstWeight;
    out->outer *= firstWeight;
  } else {
    *out = b;
    out->inner *= secondWeight;
    out->outer *= secondWeight;
  }
}

int32_t MixedMaterial::HasChannel(int32_t index) {
  return (first->HasChannel(index) || second->HasChannel(index)) ? 1 : 0;
}

// Both parts are asked even when out is null, and null is then returned.
Vector* MixedMaterial::GetChannelColor(Vector* out, int32_t index) {
  Vector a, b;
  first->GetChannelColor(&a, index);
  second->GetChannelColor(&b, index);
  if (out) *out = Mix(a, b);
  return out;
}

// A lone fog has its distance divided by its weight, so a smaller share pushes it farther away: 10
// at weight 0.5 becomes about 19.96. The added 0.001 keeps the result finite at weight zero, where
// 10 becomes 10000.
void MixedMaterial::GetFog(Vector* color, float* distance) {
  Vector colorA, colorB;
  float distanceA = 0.0f, distanceB = 0.0f;
  first->GetFog(&colorA, &distanceA);
  second->GetFog(&colorB, &distanceB);
  switch (WhoHas(VOL_FOG)) {
    case Side::kFirst:
      *color = colorA;
      *distance = distanceA / (firstWeight + 0.001f);
      return;
    case Side::kSecond:
      break;
    case Side::kBoth:
      // Tells real fog on both sides from none at all; with none, the second part's values are
      // used below.
      if (first->renderFlags & VOL_FOG) {
        *color = Mix(colorA, colorB);
        *distance = Mix(distanceA, distanceB);
        return;
      }
      break;
  }
  *color = colorB;
  *distance = distanceB / (secondWeight + 0.001f);
}

// Each component's sums start from zero, so the caller's sums (the layers mixed
// before this one) get the weighted contributions added, all four alike.
void MixedMaterial::EvaluateChannels(Vector* texturePoint, Vector* footprint, Vector* sampleVector, float time,
                                     int32_t wrapFlags, int32_t wantTransparency, int32_t wantColors,
                                     Vector* color, Vector* luminance, Vector* transparency,
                                     Vector* reflection) {
  Vector a[4], b[4];
  first->EvaluateChannels(texturePoint, footprint, sampleVector, time, wrapFlags, wantTransparency, wantColors,
                          &a[0], &a[1], &a[2], &a[3]);
  second->EvaluateChannels(texturePoint, footprint, sampleVector, time, wrapFlags, wantTransparency, wantColors,
                           &b[0], &b[1], &b[2], &b[3]);
  Vector* sums[4] = {color, luminance, transparency, reflection};
  for (int32_t i = 0; i < 4; ++i) {
    // A caller may pass null for a sum it does not want. The parts still receive valid pointers,
    // because they write to the local arrays.
    if (sums[i]) sums[i]->Add(Mix(a[i], b[i]));
  }
}

// Marks both parts whatever their weights, even one whose weight is zero.
int32_t MixedMaterial::MarkPartsUsed() {
  first->usedInRender = 1;
  second->usedInRender = 1;
  return 1;
}

}  // namespace vorlan
