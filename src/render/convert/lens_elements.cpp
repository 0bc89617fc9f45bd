// The flare elements and beam glows of a lens light, and the orthonormal light
// axes.
#include <algorithm>

#include "render/convert/render_light.h"
#include "scene/light_data.h"

namespace vorlan {

namespace {

// Turns a light's flare settings into two flat arrays, one of sprites and one of beam glows.
// CountLensElements sets the totals on the lens record, the caller then attaches arrays of those
// sizes, and FillLensElements writes them. Both passes begin with the same tests for active
// reflexes and glows, and the totals also bound every write. OrthonormalizeAxes stands apart from
// this and rebuilds the axes of a light matrix as unit vectors at right angles.
constexpr int32_t kFirstRandomPreset = 14;
constexpr int32_t kLastRandomPreset = 16;
// MakeRandomReflexes is asked for more than it ever makes.
constexpr int32_t kRandomReflexRoom = 200;
// Glow disc types 1..4 are the sprites after the thirteen reflex shapes.
constexpr int32_t kFirstDiscKind = 13;
constexpr int32_t kRainbowRing = 2;
constexpr int32_t kRainbowRingKind = 11;

// A NaN strength fails the comparison and so counts as switched off.
bool HasReflexes(const LightData* d) {
  return d->reflex_strength > 0.0f && d->reflex_preset != 0;
}

bool HasGlows(const LightData* d) {
  return d->glow_strength > 0.0f && d->glow_preset != 0;
}

bool IsRandomPreset(int32_t preset) {
  return preset >= kFirstRandomPreset && preset <= kLastRandomPreset;
}

// Scripts and the light track may set the count beyond the stored reflexes.
int32_t StoredReflexCount(const LightData* d) {
  // Counting and filling both go through this clamp, so a count of 1000 ends at kReflexCount and
  // -5 becomes 0.
  return std::clamp(d->reflex_count, 0, LightData::kReflexCount);
}

Vector Scaled(const Vector& v, float s) {
  Vector out;
  return VectorMulReal(out, v, s);
}

// Writes one element unless the counted room is full.
void PutElement(LensLight* lens, int32_t* index, const Vector& colour, int32_t kind, float position, float size,
                float ratio) {
  // The index moves only when an element is written, so surplus elements are dropped and the
  // written ones stay contiguous.
  if (!lens->elements || *index >= lens->elementCount) return;
  LensElement& e = lens->elements[(*index)++];
  e.colour = colour;
  e.kind = kind;
  e.position = position;
  e.size = size;
  e.ratio = ratio;
}

void FillReflexes(const LightData* d, LensLight* lens, int32_t* index) {
  LensReflex random[kRandomReflexRoom];
  const LensReflex* reflexes = d->reflexes;
  int32_t count = StoredReflexCount(d);
  if (IsRandomPreset(d->reflex_preset)) {
    // Presets 14 to 16 are passed on as 0 to 2. The count goes in by address, and the loop below
    // runs over whatever number the call leaves there.
    MakeRandomReflexes(random, d->reflex_preset - kFirstRandomPreset, &count, kRandomReflexRoom);
    reflexes = random;
  }
  for (int32_t k = 0; k < count; ++k) {
    const LensReflex& r = reflexes[k];
    PutElement(lens, index, Scaled(r.color, d->reflex_strength), ReflexSpriteKind(r.type), r.position, r.size,
               d->reflex_r);
  }
}

void FillGlows(const LightData* d, LensLight* lens, int32_t* index) {
  for (const LensGlow& disc : d->glows) {
    if (disc.type == 0) continue;
    // Types 1 to 4 become kinds 14 to 17. Any other nonzero type, negative ones included, falls
    // back to sprite 0 but still takes an element, because the count included it.
    const int32_t kind = disc.type >= 1 && disc.type <= 4 ? kFirstDiscKind + disc.type : 0;
    PutElement(lens, index, Scaled(disc.color, d->glow_strength), kind, 0.0f, disc.size, disc.r * d->glow_r);
  }
  if (d->ring_type != 0) {
    PutElement(lens, index, Scaled(d->ring_color, d->glow_strength),
               d->ring_type == kRainbowRing ? kRainbowRingKind : 0, 0.0f, d->ring_size, d->ring_r * d->glow_r);
  }
  int32_t g = 0;
  for (const LensBeam& beam : d->beams) {
    // Beams that are off leave no gap: g advances only for a written glow, so a lone beam in slot
    // 2 lands in glows[0].
    if (beam.type == 0 || !lens->glows || g >= lens->glowCount) continue;
    render::LensGlow& glow = lens->glows[g++];
    glow.colour = Scaled(beam.color, d->glow_strength);
    glow.size = beam.size;
    glow.ratio = beam.r * d->glow_r;
    glow.gap = beam.width;
    glow.width = beam.thickness;
    glow.rotation = beam.angle;
    glow.randomAngles = beam.random_distribution ? 1 : 0;
    glow.randomLengths = beam.random_length ? 1 : 0;
    glow.tapered = beam.star_like ? 1 : 0;
    glow.beamCount = beam.beams;
    glow.groups = beam.breaks;
  }
}

}  // namespace

// Must run before the arrays are allocated. It tests types against zero just as FillGlows does.
int32_t CountLensElements(const LightData* d, LensLight* lens) {
  lens->elementCount = lens->glowCount = 0;
  if (HasReflexes(d)) {
    lens->elementCount = IsRandomPreset(d->reflex_preset) ? GetMaxRandomReflexes() : StoredReflexCount(d);
  }
  if (HasGlows(d)) {
    for (const LensGlow& disc : d->glows) lens->elementCount += disc.type != 0 ? 1 : 0;
    lens->elementCount += d->ring_type != 0 ? 1 : 0;
    for (const LensBeam& beam : d->beams) lens->glowCount += beam.type != 0 ? 1 : 0;
  }
  return 1;
}

// The shared index puts reflexes first, then discs, then the ring.
int32_t FillLensElements(const LightData* d, LensLight* lens) {
  int32_t index = 0;
  if (HasReflexes(d)) FillReflexes(d, lens, &index);
  if (HasGlows(d)) FillGlows(d, lens, &index);
  return 1;
}

int32_t ReflexSpriteKind(int32_t lensType) {
  return lensType >= 1 && lensType <= 13 ? lensType : 0;
}

// Keeps the direction of v3, builds y from z cross v1, and then x from y cross z. The incoming v2
// is never read, and the offset is left alone.
void OrthonormalizeAxes(Matrix* m) {
  Vector z, y, x, cross;
  Vector::Normalized(z, m->v3);
  Vector::Normalized(y, VectorCross(cross, z, m->v1));
  // No normalizing is needed here, since y and z are already unit vectors at right angles.
  VectorCross(x, y, z);
  const float zero = 0.0f;
  // A zero v3, or a v1 parallel to it, leaves the cross product without a direction. The whole
  // frame then becomes the identity instead of keeping some of its axes.
  if (!Vector::AnyDiffers(x, zero) || !Vector::AnyDiffers(y, zero) || !Vector::AnyDiffers(z, zero)) {
    m->v1 = Vector(1.0f, 0.0f, 0.0f);
    m->v2 = Vector(0.0f, 1.0f, 0.0f);
    m->v3 = Vector(0.0f, 0.0f, 1.0f);
    return;
  }
  m->v1 = x;
  m->v2 = y;
  m->v3 = z;
}

}  // namespace vorlan
