#include "scene/light_data.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "scene/data_stream.h"

namespace vorlan {

namespace {

constexpr float kHuge = 10000000.0f;

// The beams every glow preset starts from, all inactive.
struct BeamShape {
  int32_t randomDistribution, randomLength, starLike, beams, breaks;
  float size, r, width, thickness, angle, gray;
};
constexpr BeamShape kBaseBeams[LightData::kBeamCount] = {
    {1, 1, 0, 50, 0, 0.3f, 1.0f, 0.5f, 0.01f, 0.0f, 0.05f},
    {0, 1, 0, 50, 0, 0.3f, 1.0f, 0.5f, 0.01f, 0.0f, 0.05f},
    {0, 0, 0, 50, 10, 0.3f, 1.0f, 0.5f, 0.01f, 0.0f, 0.05f},
    {0, 0, 1, 4, 0, 0.3f, 1.0f, 0.5f, 0.016f, 0.0f, 0.35f},
    {0, 0, 1, 12, 0, 0.3f, 1.0f, 0.5f, 0.01f, 0.0f, 0.35f},
};

const LensReflex kDefaultReflexes[] = {
    {-0.2f, 0.03f, {0.18f, 0.18f, 0.18f}, 1},   {-0.15f, 0.4f, {0.04f, 0.04f, 0.04f}, 3},
    {0.13f, 0.018f, {0.0f, 0.026f, 0.077f}, 3}, {0.15f, 0.05f, {0.0f, 0.025f, 0.069f}, 2},
    {0.18f, 0.027f, {0.0f, 0.025f, 0.069f}, 3}, {0.25f, 0.015f, {0.18f, 0.06f, 0.0f}, 3},
    {0.32f, 0.005f, {0.6f, 0.6f, 0.6f}, 4},     {0.44f, 0.007f, {0.6f, 0.6f, 0.6f}, 4},
    {0.46f, 0.052f, {0.12f, 0.06f, 0.0f}, 2},   {0.54f, 0.025f, {0.18f, 0.12f, 0.0f}, 2},
    {0.6f, 0.033f, {0.0f, 0.27f, 0.48f}, 4},    {0.8f, 0.1f, {0.132f, 0.0f, 0.0f}, 0},
    {0.8f, 0.1f, {0.0f, 0.09f, 0.0f}, 1},       {1.0f, 0.206f, {0.2f, 0.2f, 0.2f}, 11},
};

// min(max(v, low), high); a value that is no number takes the low end.
float Clamp(float v, float low, float high) {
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
constexpr int32_t kBeamValues = 224;
constexpr int32_t kGlowValues = 264;

}  // namespace

LightData::LightData() {
  SetDefaultLensElements();
}

void LightData::SetDefaultLensElements() {
  glow_r = 1.0f;
  for (LensGlow& glow : glows) glow = LensGlow{0.15f, 1.0f, {1.0f, 1.0f, 1.0f}, 0};
  for (int32_t i = 0; i < kBeamCount; ++i) {
    const BeamShape& s = kBaseBeams[i];
    beams[i] = LensBeam{s.randomDistribution, s.randomLength, s.starLike, s.beams, s.breaks, s.size,
                        s.r,  s.width, s.thickness, s.angle, {s.gray, s.gray, s.gray}, 0};
  }
  glows[0].type = 1;
  glows[1] = LensGlow{0.18f, 1.0f, {0.3f, 0.0f, 0.0f}, 3};
  beams[0].size = 0.35f;
  beams[0].type = 1;
  ring_size = 0.1f;
  ring_r = 1.0f;
  ring_color = Vector(0.25f, 0.0f, 0.0f);
  ring_type = 1;

  reflex_r = 1.0f;
  for (LensReflex& reflex : reflexes) reflex = LensReflex{0.0f, 0.2f, {1.0f, 1.0f, 1.0f}, 0};
  reflex_count = int32_t(std::size(kDefaultReflexes));
  std::copy(std::begin(kDefaultReflexes), std::end(kDefaultReflexes), reflexes);
}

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
  if (level >= 1) {
    stream->ReadReal(&dust);
    stream->ReadReal(&sampledistance);
    stream->ReadBool(&volumetric);
    // Levels 1 and 2 stored the clearness of the air.
    if (level <= 2) dust = 1.0f - dust;
  }
  if (level >= 2) stream->ReadReal(&display_length);
  return 1;
}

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
    beam.angle = Clamp(v[4], -kHuge, kHuge);
    ClampVector(beam.color, v + 5, 0.0f, 1.0f);
  }
  for (int32_t k = 0; k < kGlowCount; ++k) {
    const float* v = values + kGlowValues + 5 * k;
    glows[k].size = Clamp(v[0], 0.0f, 10.0f);
    glows[k].r = Clamp(v[1], 0.1f, 10.0f);
    ClampVector(glows[k].color, v + 2, 0.0f, 1.0f);
  }
}

}  // namespace vorlan
