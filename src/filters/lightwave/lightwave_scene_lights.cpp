// The light keywords of scenes: lights, their intensity and cone, shadows and
// the lens flare, which lives in a light of its own below the light.
#include <cmath>
#include <initializer_list>
#include <cstring>

#include "filters/lightwave/lightwave_fields.h"
#include "filters/lightwave/lightwave_scene_state.h"
#include "geometry/polygon/polygon_object.h"
#include "objects/light_object.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/element_factories.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr float kPi = kLightwavePi;
constexpr int32_t kLightString = 4238;
constexpr int32_t kAllFlags = -1;

// The cast is unchecked, so a caller must already know that the object is a light, by a type test
// or by having allocated it as one.
LightData* DataOf(SceneObject* light) {
  return &static_cast<LightObject*>(light)->data;
}

// Multiplies the flare's element sizes and colour (the flare intensity).
void ScaleFlareSizes(LightData* flare, float s) {
  for (LensGlow& glow : flare->glows) glow.size *= s;
  for (LensBeam& beam : flare->beams) beam.size *= s;
  flare->ring_color.Scale(s);
}

void ApplyFlareIntensity(LightData* flare, float v) {
  if (v > 1.5f) {
    flare->glow_strength *= v;
    flare->reflex_strength *= v;
  } else {
    ScaleFlareSizes(flare, 2.0f * v / 3.0f);
  }
}

void SetFlareDistortion(LightData* flare, float distortion) {
  flare->glows[0].r = flare->glows[1].r = distortion;
  flare->beams[0].r = distortion;
  flare->ring_r = distortion;
}

// Resetting envelopeLine matters because the read loop sends AddLight here even inside an open
// envelope. With lights switched off a polygon object takes the slot, so later items keep their
// numbers, and the type test in ReadLightKeyword turns the light's keywords away. A failed
// allocation goes on to NewItem, which sets the memory error.
void AddLight(LightwaveSceneState* s) {
  s->envelopeLine = 0;
  SceneObject* object = AllocObject(s->settings.lights ? int32_t(OBJECT_LIGHT) : int32_t(OBJECT_POLYGON));
  if (object) {
    object->SetName(GetResString(kLightString));
    if (object->GetType() == OBJECT_LIGHT) DataOf(object)->shadowmap = SHD_NONE;
  }
  s->NewItem(object);
}

void LightName(LightwaveSceneState* s, SceneObject* light) {
  char name[kSceneNameBytes];
  s->JoinTokens(1, name, kSceneNameBytes);
  light->SetName(name[0] ? name : GetResString(kLightString));
}

void LightColor(LightwaveSceneState* s, LightData* d) {
  if (s->tokenCount < 4) return;
  Vector c(ParseSceneReal(s->tokens[1]), ParseSceneReal(s->tokens[2]), ParseSceneReal(s->tokens[3]));
  c.Scale(1.0f / 255.0f);
  // One component out of range drops the whole colour: 300 gives about 1.18, and the light keeps
  // the colour it had.
  if (c.x < 0.0f || c.x > 1.0f || c.y < 0.0f || c.y > 1.0f || c.z < 0.0f || c.z > 1.0f) return;
  d->color = c;
}

void LgtIntensity(LightwaveSceneState* s, LightData* d) {
  if (StrCompareNoCase(s->tokens[1], "(ENVELOPE)") == 0) {
    if (!s->envelopeLine) s->StartEnvelope(ENVELOPE_LIGHT_INTENSITY);
    return;
  }
  const float v = ParseSceneReal(s->tokens[1]);
  if (v < 0.0f) return;
  // Zero is stored as strength 1 with nolight set, not as strength 0; values above 10 become 10.
  if (v == 0.0f) {
    d->strength = 1.0f;
    d->nolight = 1;
  } else {
    d->strength = v < 10.0f ? v : 10.0f;
  }
}

void ShadowType(LightwaveSceneState* s, LightData* d) {
  const int32_t t = ParseSceneLong(s->tokens[1]);
  // A parallel light refuses soft shadows, which works only if LightType came before this keyword.
  // Other numbers leave the shadow setting unchanged.
  if (t == 1) d->shadowmap = SHD_HARD;
  else if (t == 2 && !d->parallel) d->shadowmap = SHD_SOFT;
}

void Falloff(LightwaveSceneState* s, LightData* d) {
  const float f = ParseSceneReal(s->tokens[1]);
  if (f <= 0.0f) return;
  // A larger falloff gives a shorter distance: with a factor of 10, falloff 2 gives 5. A falloff
  // below 1 looks at the strength read so far, so the order of LgtIntensity and Falloff matters.
  if (f >= 1.0f) {
    d->decrease = 1;
    d->distance = s->settings.factor / f;
  } else if (d->strength < 1.0f) {
    d->strength = 1.0f;
    d->nolight = 1;
  }
}

void ConeAngle(LightwaveSceneState* s, LightData* d) {
  float a = ParseSceneReal(s->tokens[1]);
  if (a <= 0.0f || a >= 180.0f) return;
  // The file's angle is half the cone: 30 becomes 60 degrees, stored as pi / 3. From 90 up it is
  // held at 89.95, which keeps the full cone just under 180 degrees.
  if (a >= 90.0f) a = 89.95f;
  d->angle = 2.0f * a * kPi / 180.0f;
}

void LensFlareOptions(LightData* f, int32_t flags) {
  if (!(flags & 0x01)) f->glows[0].type = 0;
  // The second glow stays only with bit 0x01 set and bit 0x20 clear, so flags of -1, with all bits
  // set, still remove it.
  if ((flags & 0x21) != 1) f->glows[1].type = 0;
  if (!(flags & 0x02)) f->ring_type = 0;
  if (!(flags & 0x08)) f->beams[0].type = 0;
  if (flags & 0x10) f->reflex_preset = 2;
  if (!(flags & 0x40)) f->reflex_r = 0.0f;
  if (flags & 0x04) {
    for (int32_t i : {3, 4}) {
      f->beams[i].type = 1;
      f->beams[i].beams = 4;
    }
    f->beams[4].angle = kPi / 4.0f;
  }
}

void FlareStarFilter(LightData* f, int32_t n) {
  if (n < 1 || n > 10) return;
  // Odd counts go up to the next even one, so 3 gives 4 and 9 gives 10. The second beam set is
  // turned by pi / m, half the step between m beams spread evenly over a full turn: 45 degrees for
  // 4.
  const int32_t m = n + (n & 1);
  for (int32_t i : {3, 4}) {
    f->beams[i].type = 1;
    f->beams[i].beams = m;
  }
  f->beams[4].angle = kPi / float(m);
}

// The lens-flare keywords; 0 for another keyword.
int32_t ReadFlareKeyword(LightwaveSceneState* s, SceneObject* light, const char* keyword) {
  // The index of a name is its case number in the switch below, so both must change together; the
  // last name lands in default.
  static const char* const kFlareKeywords[] = {"LensFlare",       "FlareIntensity", "LensFlareFade",
                                               "LensFlareOptions", "FlareStarFilter", "FlareDissolve",
                                               "FlareDistortFactor"};
  int32_t which = -1;
  for (int32_t i = 0; i < int32_t(sizeof kFlareKeywords / sizeof *kFlareKeywords); ++i) {
    if (StrCompareNoCase(keyword, kFlareKeywords[i]) == 0) which = i;
  }
  if (which < 0) return 0;
  SceneObject* flareLight = GetFlareLight(s, light, 1);
  if (!flareLight) return 1;
  LightData* f = DataOf(flareLight);
  const char* argument = s->tokens[1];
  switch (which) {
    case 0:
      if (ParseSceneLong(argument) == 1) {
        f->glow_preset = 1;
        f->beams[0].random_distribution = 1;
        f->beams[0].star_like = 0;
        f->nolight = 1;
      }
      break;
    case 1:
      if (StrCompareNoCase(argument, "(ENVELOPE)") == 0) {
        if (!s->envelopeLine) s->StartEnvelope(ENVELOPE_FLARE_INTENSITY);
      } else if (const float v = ParseSceneReal(argument); v >= 0.0f) {
        ApplyFlareIntensity(f, v);
      }
      break;
    case 2: {
      int32_t flags = ParseSceneLong(argument);
      if (flags < 0) flags = 255;
      f->fade_near_border = (flags & 0x04) ? 1 : 0;
      f->fade_behind_objects = (flags & 0x08) ? 1 : 0;
      break;
    }
    case 3: {
      const int32_t flags = ParseSceneLong(argument);
      LensFlareOptions(f, flags < 0 ? kAllFlags : flags);
      break;
    }
    case 4:
      FlareStarFilter(f, ParseSceneLong(argument));
      break;
    case 5:
      if (const float d = ParseSceneReal(argument); d >= 0.0f && d <= 1.0f) {
        f->glow_strength *= 1.0f - d;
        f->reflex_strength *= 1.0f - d;
      }
      break;
    default: {
      float factor = ParseSceneReal(argument);
      // The clamp also keeps the division away from zero: text that is no number parses as 0,
      // becomes 0.25 and gives 4, while a factor of 2 gives 0.5.
      factor = factor < 0.25f ? 0.25f : (factor > 4.0f ? 4.0f : factor);
      s->flareDistortion = 1.0f / factor;
      SetFlareDistortion(f, s->flareDistortion);
    }
  }
  return 1;
}

}  // namespace

// Just the first child is looked at; a child of another type gives null without an error. A new
// flare hangs below its light and is not passed to NewItem, so it takes no item number.
SceneObject* GetFlareLight(LightwaveSceneState* s, SceneObject* light, int32_t make) {
  if (SceneObject* child = light->GetDown()) return child->GetType() == OBJECT_LIGHT ? child : nullptr;
  if (!make) return nullptr;
  SceneObject* flare = AllocObject(OBJECT_LIGHT);
  if (!flare) {
    s->SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  flare->SetName("Lensflares");
  LightData* d = DataOf(flare);
  d->shadowmap = SHD_NONE;
  d->ring_color = Vector(0.3f, 0.075f, 0.0375f);
  flare->InsertUnder(light);
  return flare;
}

int32_t ReadLightKeyword(LightwaveSceneState* s) {
  const char* keyword = s->tokens[0];
  if (StrCompareNoCase(keyword, "AddLight") == 0) {
    AddLight(s);
    return 1;
  }
  SceneObject* light = s->CurrentObject();
  // At least two tokens are needed from here on, as the handlers read tokens[1] unchecked.
  // AddLight comes earlier because it needs neither an argument nor a current light.
  if (!light || light->GetType() != OBJECT_LIGHT || s->tokenCount < 2) return 0;
  LightData* d = DataOf(light);
  const auto is = [keyword](const char* name) { return StrCompareNoCase(keyword, name) == 0; };
  if (is("LightName")) LightName(s, light);
  else if (is("LightColor")) LightColor(s, d);
  else if (is("LgtIntensity")) LgtIntensity(s, d);
  else if (is("LightType")) {
    const int32_t t = ParseSceneLong(s->tokens[1]);
    if (t == 0) d->parallel = 1;
    else if (t == 2) d->spot = 1;
  } else if (is("ShadowCasting") || is("ShadowType")) ShadowType(s, d);
  else if (is("Falloff")) Falloff(s, d);
  else if (is("LightFalloff")) {
    if (ParseSceneLong(s->tokens[1]) == 1) d->decrease = 1;
  } else if (is("LightRange")) {
    const float r = ParseSceneReal(s->tokens[1]);
    if (r > 0.0f) d->distance = r * s->settings.factor;
  } else if (is("ConeAngle")) ConeAngle(s, d);
  else return ReadFlareKeyword(s, light, keyword);
  return 1;
}

}  // namespace vorlan
