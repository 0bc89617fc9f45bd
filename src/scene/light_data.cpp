/*
 * Fills, stores and converts the parameters of a light. SetLensPresets builds the glow side and
 * the reflexes independently: it writes a base state, then lays table entries or the output of
 * MakeRandomReflexes over it. Read and Write pass the fields through a stream in one fixed order,
 * and ClampIndices runs after reading to bring counts and indices into range. ToValues and
 * FromValues share the offsets of a flat float array, so a change to one needs the same change in
 * the other.
 */
#include "scene/light_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "platform/math/random.h"
#include "scene/files/data_stream.h"
#include "scene/lens_presets.h"

namespace vorlan {

namespace {

constexpr float kHuge = 10000000.0f;

// The beams every glow preset starts from, all inactive.
struct BeamShape {
  int32_t randomDistribution, randomLength, starLike, beams, breaks;
  float size, r, width, thickness, angle, gray;
};
// Indexed by beam number minus 1. Preset entries carry no random or star flags, so the choice of
// beam decides them: numbers 4 and 5 are the star-like ones.
constexpr BeamShape kBaseBeams[LightData::kBeamCount] = {
    {1, 1, 0, 50, 0, 0.3f, 1.0f, 0.5f, 0.01f, 0.0f, 0.05f},
    {0, 1, 0, 50, 0, 0.3f, 1.0f, 0.5f, 0.01f, 0.0f, 0.05f},
    {0, 0, 0, 50, 10, 0.3f, 1.0f, 0.5f, 0.01f, 0.0f, 0.05f},
    {0, 0, 1, 4, 0, 0.3f, 1.0f, 0.5f, 0.016f, 0.0f, 0.35f},
    {0, 0, 1, 12, 0, 0.3f, 1.0f, 0.5f, 0.01f, 0.0f, 0.35f},
};

// min(max(v, low), high); a value that is no number takes the low end.
float Clamp(float v, float low, float high) {
  // NaN is the one value unequal to itself. Without this test it would pass through, as
  // std::max(v, low) returns its first argument when the comparison is false.
  return v == v ? std::min(std::max(v, low), high) : low;
}

void ClampVector(Vector& out, const float* v, float low, float high) {
  out = Vector(Clamp(v[0], low, high), Clamp(v[1], low, high), Clamp(v[2], low, high));
}

void PutVector(float* out, const Vector& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

void WriteVector(DataStream* stream, const Vector& v) {
  stream->WriteVector(v.x, v.y, v.z);
}

// Indices of the value array.
constexpr int32_t kReflexValues = 24;
// Each block begins where the one before ends: 24 single values, 40 reflexes of 5 up to 223, 5
// beams of 8 up to 263, then 5 glows of 5 up to 288, which makes the 289 of kValueCount.
constexpr int32_t kBeamValues = 224;
constexpr int32_t kGlowValues = 264;

Vector ToVector(const LensRgb& c) {
  return Vector(c.r, c.g, c.b);
}

constexpr int32_t kRandomReflexSeed = 104640;
constexpr int32_t kMaxRandomReflexes = 150;
constexpr int32_t kManualPreset = 1;
constexpr int32_t kFlashlightPreset = 14;

// Beam shapes of the Beam Editor's types: random distribution, random length,
// star like, beams, breaks, width, thickness, angle.
struct GlowElementShape {
  int32_t randomDistribution, randomLength, starLike, beams, breaks;
  float width, thickness, angle;
};
constexpr GlowElementShape kGlowElementShapes[] = {
    {0, 1, 0, 50, 0, 0.5f, 0.01f, 0.0f},         {0, 1, 0, 50, 0, 0.5f, 0.01f, 0.0f},
    {0, 1, 0, 50, 0, 0.5f, 0.01f, 0.0f},         {0, 1, 0, 4, 0, 0.5f, 0.035f, 0.0f},
    {0, 0, 0, 36, 3, 0.94f, 0.01f, 3.19395f},    {0, 0, 0, 50, 12, 0.7f, 0.01f, 0.0f},
    {0, 1, 0, 100, 5, 0.02f, 0.06f, 0.2618f},
};

template <typename T>
T Within(T v, T low, T high) {
  return std::min(std::max(v, low), high);
}

}  // namespace

int32_t GetMaxRandomReflexes() {
  return kMaxRandomReflexes;
}

// elements needs room for min(wanted, 150) entries. Each turn draws in a fixed order, whatever the
// random type: position, size, colour branch, then one or two numbers for the colour. This gives
// types 0, 1 and 2 the same positions and colours; dropping or moving a draw would change the
// elements after it too.
int32_t MakeRandomReflexes(LensReflex* elements, int32_t randomType, int32_t* count, int32_t wanted) {
  // A generator of its own: render threads make reflexes while others draw from
  // the shared one.
  Random random;
  random.Init(kRandomReflexSeed);
  const int32_t n = std::min(wanted, kMaxRandomReflexes);
  *count = n;
  if (n < 1) return n;
  constexpr int32_t kLensTypes[] = {3, 7, 4};
  // Guards the geometry: an unknown type would index outside kLensTypes and store a size of 0.
  const bool known = randomType >= 0 && randomType <= 2;
  for (int32_t i = 0; i < n; ++i) {
    LensReflex& e = elements[i];
    const float position = 0.12f * random.Get01() - 1.0f + 0.02f * float(i);
    // Grows with the distance from element 50, near which the positions cross 0: 0.9 at i 0, 0.4
    // at i 50, 1.39 at i 149.
    const float q = 0.4f + 0.01f * float(std::abs(i - 50));
    const float r2 = random.Get01();
    float size = 0.0f;
    // With r2 0.5 at i 0 this gives 0.006 + 0.03 * 0.5 * 0.7 * 0.9 = 0.01545. Type 1 has 0.03 *
    // 0.7 already multiplied out as 0.021.
    if (randomType == 0) size = 0.006f + 0.03f * r2 * 0.7f * q;
    if (randomType == 1) size = 0.006f + 0.021f * r2 * q;
    if (randomType == 2) size = 0.012f + 0.06f * r2 * 0.7f * q;
    if (known) {
      e.type = kLensTypes[randomType];
      e.position = position;
      // An element closer than 0.1 to the light stays in the list with size 0, so the count does
      // not depend on the draws.
      e.size = std::fabs(position) < 0.1f ? 0.0f : size;
    }
    // About four in five elements turn out bluish, with blue between 0.06 and 0.18 times c; the
    // rest are greenish. The branches take two draws and one, so the path taken also decides which
    // numbers the next element gets.
    if (random.Get01() < 0.8f) {
      const float c = random.Get01();
      const float r5 = random.Get01();
      e.color = Vector(0.03f * c, 0.045f * c, (r5 + 0.5f) * 0.12f * c);
    } else {
      const float r6 = random.Get01();
      e.color = Vector(0.08f * r6, 0.12f * r6, 0.03f * r6);
    }
  }
  return n;
}

// Stores the elements of preset 2 on both sides, then marks both presets as 0, for which ToValues
// reports zero strength.
LightData::LightData() {
  SetLensPresets(kFirstTablePreset, kFirstTablePreset);
  glow_preset = 0;
  reflex_preset = 0;
}

void LightData::SetLensPresets(int32_t glowPreset, int32_t reflexPreset) {
  // Numbers other than 1 reset the glow side; 0 and those outside the table then stop at the base
  // state.
  if (glowPreset != kManualPreset) {
    glow_r = 1.0f;
    for (LensGlow& glow : glows) glow = LensGlow{0.15f, 1.0f, {1.0f, 1.0f, 1.0f}, 0};
    for (int32_t i = 0; i < kBeamCount; ++i) {
      const BeamShape& s = kBaseBeams[i];
      beams[i] = LensBeam{s.randomDistribution, s.randomLength, s.starLike, s.beams, s.breaks, s.size,
                          s.r,  s.width, s.thickness, s.angle, {s.gray, s.gray, s.gray}, 0};
    }
    ring_size = 0.1f;
    ring_r = 1.0f;
    ring_color = Vector(1.0f, 1.0f, 1.0f);
    ring_type = 0;
    if (glowPreset >= kFirstTablePreset && glowPreset < kGlowPresetCount) {
      const GlowPreset& preset = kGlowPresets[glowPreset - kFirstTablePreset];
      for (const LensGlowEntry& g : preset.glows) {
        // A list of four entries has no end mark; the array's own length ends it.
        if (g.number < 1) break;
        glows[g.number - 1] = LensGlow{g.size, g.r, ToVector(g.color), g.type};
      }
      for (const LensBeamEntry& b : preset.beams) {
        if (b.number < 1) break;
        // Set field by field, because assigning a whole LensBeam would lose the random and star
        // flags of the base.
        LensBeam& beam = beams[b.number - 1];
        beam.beams = b.beams;
        beam.breaks = b.breaks;
        beam.size = b.size;
        beam.r = b.r;
        beam.width = b.width;
        beam.thickness = b.thickness;
        beam.angle = b.angle;
        beam.color = ToVector(b.color);
        beam.type = 1;
      }
      if (preset.ringType) {
        ring_type = preset.ringType;
        ring_size = preset.ringSize;
        ring_color = ToVector(preset.ringColor);
      }
    }
  }
  if (reflexPreset == kManualPreset) return;
  // Set ahead of the branches because the random presets return without a table value; the table
  // path replaces it below.
  reflex_r = 1.0f;
  for (LensReflex& reflex : reflexes) reflex = LensReflex{0.0f, 0.2f, {1.0f, 1.0f, 1.0f}, 0};
  if (reflexPreset >= kFlashlightPreset && reflexPreset < kReflexPresetCount) {
    // Passing kReflexCount keeps the writes inside the array, since the function itself would go
    // up to 150.
    MakeRandomReflexes(reflexes, reflexPreset - kFlashlightPreset, &reflex_count, kReflexCount);
    return;
  }
  const bool listed = reflexPreset >= kFirstTablePreset && reflexPreset <= kLastTableReflexPreset;
  // Without a preset the Default elements stay stored, none in use.
  const ReflexPreset& preset = kReflexPresets[listed ? reflexPreset - kFirstTablePreset : 0];
  // Preset 9 uses row 7. Numbers not listed, such as 0 or 99, take the elements and reflex_r of
  // row 0 with a count of 0.
  reflex_count = listed ? preset.count : 0;
  reflex_r = preset.reflexR;
  // Runs over the preset's count, as reflex_count is 0 when the Default elements are merely
  // stored.
  for (int32_t i = 0; i < preset.count; ++i) {
    const LensReflexEntry& s = preset.reflexes[i];
    reflexes[i] = LensReflex{s.position, s.size, ToVector(s.color), s.type};
  }
}

void LightData::InitGlowElement(int32_t beam, int32_t type) {
  if (beam < 0 || beam >= kBeamCount) return;
  // A beam index outside 0 to 4 is ignored, but a type outside 0 to 6 takes the nearest row: 9
  // gives row 6.
  const GlowElementShape& s = kGlowElementShapes[Within<int32_t>(type, 0, int32_t(std::size(kGlowElementShapes)) - 1)];
  LensBeam& b = beams[beam];
  b.random_distribution = s.randomDistribution;
  b.random_length = s.randomLength;
  b.star_like = s.starLike;
  b.beams = s.beams;
  b.breaks = s.breaks;
  b.width = s.width;
  b.thickness = s.thickness;
  b.angle = s.angle;
}

void LightData::ClampIndices() {
  // The renderer walks these counts and indexes tables with these values.
  reflex_count = Within<int32_t>(reflex_count, 0, kReflexCount);
  glow_preset = Within<int32_t>(glow_preset, 0, kGlowPresetCount - 1);
  reflex_preset = Within<int32_t>(reflex_preset, 0, kReflexPresetCount - 1);
  mapsize = Within<int32_t>(mapsize, 0, 3);
  shadowmap = Within<int32_t>(shadowmap, SHD_NONE, SHD_HARD);
  decay = Within<int32_t>(decay, 0, 4);
  for (LensBeam& beam : beams) {
    beam.beams = Within<int32_t>(beam.beams, 3, 200);
    beam.breaks = Within<int32_t>(beam.breaks, 0, 40);
  }
  // Shape 0 is what the renderer draws for unknown shapes anyway.
  for (LensReflex& reflex : reflexes) {
    // Not clamped like the others: 14 becomes 0, not 13.
    if (reflex.type < 0 || reflex.type > 13) reflex.type = 0;
  }
}

// The order of the reads is the format and has to match Write field for field. A field inserted in
// the middle would shift what follows it in data already stored.
int32_t LightData::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->ReadVector(&color);
  stream->ReadVector(&rad);
  for (float* real : {&distance, &angle, &strength, &radius, &glow_strength, &reflex_strength, &brightness,
                      &rate, &bias, &glow_r, &reflex_r})
    stream->ReadReal(real);
  for (int32_t* value : {&decay, &shadowmap, &mapsize, &reflex_count, &glow_preset, &reflex_preset})
    stream->ReadLong(value);
  for (int32_t* flag : {&use_light_parameters, &fade_behind_objects, &fade_approaching_objects,
                        &fade_near_border, &spot, &decrease, &parallel, &softlight, &nolight})
    stream->ReadBool(flag);
  stream->ReadReal(&ring_size);
  stream->ReadReal(&ring_r);
  stream->ReadVector(&ring_color);
  stream->ReadLong(&ring_type);
  for (LensReflex& reflex : reflexes) {
    stream->ReadReal(&reflex.position);
    stream->ReadReal(&reflex.size);
    stream->ReadVector(&reflex.color);
    stream->ReadLong(&reflex.type);
  }
  for (LensBeam& beam : beams) {
    stream->ReadBool(&beam.random_distribution);
    stream->ReadBool(&beam.random_length);
    stream->ReadBool(&beam.star_like);
    stream->ReadLong(&beam.beams);
    stream->ReadLong(&beam.breaks);
    for (float* real : {&beam.size, &beam.r, &beam.width, &beam.thickness, &beam.angle}) stream->ReadReal(real);
    stream->ReadVector(&beam.color);
    stream->ReadLong(&beam.type);
  }
  for (LensGlow& glow : glows) {
    stream->ReadReal(&glow.size);
    stream->ReadReal(&glow.r);
    stream->ReadVector(&glow.color);
    stream->ReadLong(&glow.type);
  }
  // Level 0 data has no dust, so the inversion stays inside this block; at level 1 or 2 a stored
  // 0.3 becomes 0.7.
  if (level >= 1) {
    stream->ReadReal(&dust);
    stream->ReadReal(&sampledistance);
    stream->ReadBool(&volumetric);
    // Levels 1 and 2 stored the clearness of the air.
    if (level <= 2) dust = 1.0f - dust;
  }
  if (level >= 2) stream->ReadReal(&display_length);
  ClampIndices();
  return 1;
}

// Writes the level 3 layout with dust as it stands, so it has to be read back with level 3; level
// 1 or 2 would invert dust.
void LightData::Write(DataStream* stream) const {
  WriteVector(stream, color);
  WriteVector(stream, rad);
  for (float real :
       {distance, angle, strength, radius, glow_strength, reflex_strength, brightness, rate, bias, glow_r, reflex_r})
    stream->WriteReal(real);
  for (int32_t value : {decay, shadowmap, mapsize, reflex_count, glow_preset, reflex_preset})
    stream->WriteLong(value);
  for (int32_t flag : {use_light_parameters, fade_behind_objects, fade_approaching_objects, fade_near_border, spot,
                       decrease, parallel, softlight, nolight})
    stream->WriteBool(flag);
  stream->WriteReal(ring_size);
  stream->WriteReal(ring_r);
  WriteVector(stream, ring_color);
  stream->WriteLong(ring_type);
  for (const LensReflex& reflex : reflexes) {
    stream->WriteReal(reflex.position);
    stream->WriteReal(reflex.size);
    WriteVector(stream, reflex.color);
    stream->WriteLong(reflex.type);
  }
  for (const LensBeam& beam : beams) {
    stream->WriteBool(beam.random_distribution);
    stream->WriteBool(beam.random_length);
    stream->WriteBool(beam.star_like);
    stream->WriteLong(beam.beams);
    stream->WriteLong(beam.breaks);
    for (float real : {beam.size, beam.r, beam.width, beam.thickness, beam.angle}) stream->WriteReal(real);
    WriteVector(stream, beam.color);
    stream->WriteLong(beam.type);
  }
  for (const LensGlow& glow : glows) {
    stream->WriteReal(glow.size);
    stream->WriteReal(glow.r);
    WriteVector(stream, glow.color);
    stream->WriteLong(glow.type);
  }
  stream->WriteReal(dust);
  stream->WriteReal(sampledistance);
  stream->WriteBool(volumetric);
  stream->WriteReal(display_length);
}

void LightData::ToValues(float* out) const {
  PutVector(out, color);
  PutVector(out + 3, rad);
  out[6] = distance;
  out[7] = angle;
  out[8] = strength;
  out[9] = radius;
  // Lens effects switched off interpolate towards nothing.
  out[10] = glow_preset == 0 ? 0.0f : glow_strength;
  // The zero goes into the array alone; the field keeps its strength unless the array is handed
  // back to FromValues.
  out[11] = reflex_preset == 0 ? 0.0f : reflex_strength;
  out[12] = brightness;
  out[13] = rate;
  out[14] = glow_r;
  out[15] = reflex_r;
  out[16] = bias;
  out[17] = ring_size;
  out[18] = ring_r;
  PutVector(out + 19, ring_color);
  out[22] = dust;
  out[23] = sampledistance;
  // Reflex k starts at 24 + 5 * k, so k 2 fills 34 to 38. Elements past reflex_count are written
  // too, which keeps the layout fixed.
  for (int32_t k = 0; k < kReflexCount; ++k) {
    float* v = out + kReflexValues + 5 * k;
    v[0] = reflexes[k].position;
    v[1] = reflexes[k].size;
    PutVector(v + 2, reflexes[k].color);
  }
  for (int32_t k = 0; k < kBeamCount; ++k) {
    float* v = out + kBeamValues + 8 * k;
    const LensBeam& beam = beams[k];
    v[0] = beam.size;
    v[1] = beam.r;
    v[2] = beam.width;
    v[3] = beam.thickness;
    v[4] = beam.angle;
    PutVector(v + 5, beam.color);
  }
  for (int32_t k = 0; k < kGlowCount; ++k) {
    float* v = out + kGlowValues + 5 * k;
    v[0] = glows[k].size;
    v[1] = glows[k].r;
    PutVector(v + 2, glows[k].color);
  }
}

// Numbers out of range move to the nearest limit and NaN to the lower one, so a NaN in slot 18
// gives a ring_r of 0.1.
void LightData::FromValues(const float* values) {
  ClampVector(color, values, 0.0f, 1.0f);
  ClampVector(rad, values + 3, 0.0f, kHuge);
  distance = Clamp(values[6], 0.001f, kHuge);
  angle = Clamp(values[7], 0.001f, 3.141575f);
  strength = Clamp(values[8], 0.0f, kHuge);
  radius = Clamp(values[9], 0.0f, kHuge);
  glow_strength = Clamp(values[10], 0.0f, kHuge);
  reflex_strength = Clamp(values[11], 0.0f, kHuge);
  brightness = Clamp(values[12], 0.0f, kHuge);
  rate = Clamp(values[13], 0.0f, kHuge);
  glow_r = Clamp(values[14], 0.0f, kHuge);
  reflex_r = Clamp(values[15], 0.0f, kHuge);
  bias = Clamp(values[16], 0.0f, kHuge);
  ring_size = Clamp(values[17], 0.0f, 10.0f);
  ring_r = Clamp(values[18], 0.1f, 10.0f);
  ClampVector(ring_color, values + 19, 0.0f, 1.0f);
  dust = Clamp(values[22], 0.0f, 1.0f);
  sampledistance = Clamp(values[23], 0.001f, kHuge);
  for (int32_t k = 0; k < kReflexCount; ++k) {
    const float* v = values + kReflexValues + 5 * k;
    reflexes[k].position = Clamp(v[0], -2.5f, 2.5f);
    reflexes[k].size = Clamp(v[1], 0.0f, 10.0f);
    ClampVector(reflexes[k].color, v + 2, 0.0f, 1.0f);
  }
  for (int32_t k = 0; k < kBeamCount; ++k) {
    const float* v = values + kBeamValues + 8 * k;
    LensBeam& beam = beams[k];
    beam.size = Clamp(v[0], 0.0f, 10.0f);
    beam.r = Clamp(v[1], 0.1f, 10.0f);
    beam.width = Clamp(v[2], 0.01f, 0.99f);
    beam.thickness = Clamp(v[3], 0.01f, 0.06f);
    // The angle may be negative and is not wrapped to one turn, just kept finite.
    beam.angle = Clamp(v[4], -kHuge, kHuge);
    ClampVector(beam.color, v + 5, 0.0f, 1.0f);
  }
  // The type is not in the array, so an inactive glow takes new values without being switched on.
  for (int32_t k = 0; k < kGlowCount; ++k) {
    const float* v = values + kGlowValues + 5 * k;
    glows[k].size = Clamp(v[0], 0.0f, 10.0f);
    glows[k].r = Clamp(v[1], 0.1f, 10.0f);
    ClampVector(glows[k].color, v + 2, 0.0f, 1.0f);
  }
}

}  // namespace vorlan
