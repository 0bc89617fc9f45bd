/*
 * Fills a key of an animation track with recognisable test values and lists the track types that a
 * test can loop over. FillDistinct tries one key class after another with As, and the first match
 * writes some fields of its record, mostly derived from the seed, and ends the search. Fields it
 * doesn't write keep what they held, so two keys are best compared on the fields set here.
 */
#pragma once
// Non-default values for the key record of every animation track type, so that
// tests can tell a record that was stored and read back from one left at its
// defaults. seed varies the values between keys.
#include <cstdint>
#include <cstdio>

#include "animation/boole_track.h"
#include "animation/effect_tracks.h"
#include "animation/formula_track.h"
#include "animation/parameter_tracks.h"
#include "animation/path_tracks.h"
#include "animation/plugin_track.h"
#include "animation/psr_tracks.h"
#include "animation/visibility_track.h"

namespace vorlan::testing {

// The track types of the animation library, in id order.
inline constexpr int32_t kAnimationTrackTypes[] = {
    TRACK_VISIBILITY, TRACK_POSITION,      TRACK_SCALE,
    TRACK_DIRECTION,  TRACK_SPLINE,        TRACK_TANGENTIAL_SPLINE,
    TRACK_KINEMATIC,  TRACK_ALIGN_TO_PATH, TRACK_ALIGN_TO_OBJECT,
    TRACK_TEXTURE,    TRACK_ENVIROMENT,    TRACK_MORPH,
    TRACK_EXPLOSION,  TRACK_WIND,          TRACK_PULSATE,
    TRACK_VIBRATE,    TRACK_MELT,          TRACK_TAPER,
    TRACK_TWIST,      TRACK_BEND,          TRACK_SHATTER,
    TRACK_BOOLE,      TRACK_FORMULA,       TRACK_PLUGIN};

// Null when the key is of another class, so each test in FillDistinct both picks the branch and
// gives the typed pointer.
template <class K>
K* As(Key* key) {
  return dynamic_cast<K*>(key);
}

// 1 when the key was one of the animation's types.
inline int32_t FillDistinct(Key* key, int32_t seed) {
  // Quarters are exact in binary, so a value such as 1.25 for seed 1 can be compared for equality
  // after a round trip.
  const float v = 0.25f + float(seed);
  char text[32];
  std::snprintf(text, sizeof text, "Obj %d", int(seed));
  // The comma operator makes these one-line branches return 1 after the assignment. Seed 1 gives
  // 1.25 / 8 = 0.15625, and the value stays below 1 up to seed 7.
  if (auto* k = As<VisibilityKey>(key)) return k->visibility = v / 8.0f, 1;
  if (PSRKeyData* d = PSRKeyData::Of(key)) {
    d->value = Vector(v, -v, 2 * v);
    d->left = Vector(-1, 0.5f, v);
    d->right = Vector(v, 3, -2);
    return 1;
  }
  // The value count is part of the key's type, so it must match the key class exactly or the cast
  // finds nothing.
  if (auto* k = As<ObjectNameKey<TRACK_SPLINE, 3>>(key)) return std::snprintf(k->data.name, 32, "%s", text), 1;
  if (auto* k = As<ObjectNameKey<TRACK_TANGENTIAL_SPLINE, 6>>(key))
    return std::snprintf(k->data.name, 32, "%s", text), 1;
  if (auto* k = As<ObjectNameKey<TRACK_KINEMATIC, 3>>(key)) return std::snprintf(k->data.name, 32, "%s", text), 1;
  if (auto* k = As<ObjectNameKey<TRACK_ALIGN_TO_OBJECT, 3>>(key))
    return std::snprintf(k->data.name, 32, "%s", text), 1;
  if (auto* k = As<ObjectNameKey<TRACK_MORPH, 0>>(key)) return std::snprintf(k->data.name, 32, "%s", text), 1;
  if (auto* k = As<AlignToPathKey>(key)) return k->data.angle = v, 1;
  if (auto* k = As<TextureKey>(key)) {
    k->data.SetPosition(v, 1, 2);
    // Angles whose matrix gives the size back exactly when the record is read.
    k->data.off_x = v / 8.0f;
    k->data.tile = 0;
    k->data.projection = PROJECTION_CUBIC;
    return 1;
  }
  if (auto* k = As<EnviromentKey>(key)) {
    k->data.fog_strength = v / 4.0f;
    // Stays an hour of the day for seeds 0 to 16.
    k->data.sun.hour = 7 + seed;
    return 1;
  }
  if (auto* k = As<ExplosionKey>(key)) return k->data = {v, 0.5f, 0.75f, 0.125f}, 1;
  if (auto* k = As<ShatterKey>(key)) return k->data = {v, 0.5f, 0.25f}, 1;
  if (auto* k = As<PulsateKey>(key)) return k->data.pos_amp = Vector(v, 1, 2), k->data.rot_freq = 3, 1;
  if (auto* k = As<VibrateKey>(key)) return k->data.rot = Vector(0, v, 0), k->data.random = 0.75f, 1;
  if (auto* k = As<WindKey>(key)) return k->data.fy = v, k->data.flag = 0, 1;
  if (auto* k = As<MeltKey>(key)) return k->data.random = v, 1;
  // The remainder keeps the value within 0 to 0.875 for seeds from 0 up, so seeds that are 8 apart
  // get the same one.
  if (auto* k = As<TaperKey>(key)) return k->data = {0.125f * float(seed % 8), 0.75f}, 1;
  if (auto* k = As<TwistKey>(key)) return k->data.twist = -v, 1;
  if (auto* k = As<BendKey>(key)) return k->data.bend = v, 1;
  if (auto* k = As<FormulaKey>(key)) {
    k->data.source = 2;
    k->data.dest = 3;
    std::snprintf(k->data.formula_y, kFormulaLength, "y*%d", int(seed));
    return 1;
  }
  if (auto* k = As<PluginKey>(key)) {
    std::snprintf(k->data.strings[4], kPluginTextLength, "%s", text);
    k->data.static_values[0] = v;
    k->data.inter_values[19] = -v;
    return 1;
  }
  if (auto* k = As<BooleKey>(key)) {
    std::snprintf(k->data.object_b, kBooleanNameLength, "%s", text);
    k->data.mode = 3;
    return 1;
  }
  // A key type without a branch above ends here, which lets a test notice it.
  return 0;
}

}  // namespace vorlan::testing
