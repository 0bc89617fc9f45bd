/*
 * Binds the track, sequence and key classes of the built-in animation tracks to their type ids.
 * One list of families fills a caller's local array of bindings, and the two public entry points
 * differ only in the function that receives it: one registers the types, the other only binds
 * them. A family added to the list therefore reaches both paths.
 */
#include "animation/animation_types.h"

#include <cstdint>

#include "animation/boole_track.h"
#include "animation/effect_tracks.h"
#include "animation/formula_track.h"
#include "animation/parameter_tracks.h"
#include "animation/path_tracks.h"
#include "animation/plugin_track.h"
#include "animation/psr_tracks.h"
#include "animation/register_track_family.h"
#include "animation/visibility_track.h"

namespace vorlan {

namespace {

// Must match the number of AddTrackFamily calls below: both callers size their arrays from it, and
// Families gets no capacity to check against. Raise it together with a new family, or the
// additional bindings land past the end of the array.
constexpr int32_t kFamilies = 24;

// In the order of the built-in type table; camera and light keys hold object
// records and are bound by the objects library.
int32_t Families(BuiltinBinding* bindings) {
  // The cursor moves through the caller's array as families are added, while bindings keeps the
  // start for the count.
  BuiltinBinding* out = bindings;
  AddTrackFamily<VisibilityTrack, VisibilitySequence, VisibilityKey, TRACK_VISIBILITY>(out);
  AddTrackFamily<PositionTrack, PositionSequence, PositionKey, TRACK_POSITION>(out);
  AddTrackFamily<ScaleTrack, ScaleSequence, ScaleKey, TRACK_SCALE>(out);
  AddTrackFamily<DirectionTrack, DirectionSequence, DirectionKey, TRACK_DIRECTION>(out);
  AddTrackFamily<SplineTrack, SplineSequence, SplineKey, TRACK_SPLINE>(out);
  AddTrackFamily<TangentialSplineTrack, TangentialSplineSequence, SplineTangentialKey,
                 TRACK_TANGENTIAL_SPLINE>(out);
  AddTrackFamily<KinematicTrack, KinematicSequence, KinematicKey, TRACK_KINEMATIC>(out);
  AddTrackFamily<AlignToPathTrack, AlignToPathSequence, AlignToPathKey, TRACK_ALIGN_TO_PATH>(out);
  AddTrackFamily<AlignToObjectTrack, AlignToObjectSequence, AlignToObjectKey,
                 TRACK_ALIGN_TO_OBJECT>(out);
  AddTrackFamily<TextureTrack, TextureSequence, TextureKey, TRACK_TEXTURE>(out);
  AddTrackFamily<EnviromentTrack, EnviromentSequence, EnviromentKey, TRACK_ENVIROMENT>(out);
  AddTrackFamily<PulsateTrack, PulsateSequence, PulsateKey, TRACK_PULSATE>(out);
  AddTrackFamily<VibrateTrack, VibrateSequence, VibrateKey, TRACK_VIBRATE>(out);
  AddTrackFamily<MorphTrack, MorphSequence, MorphKey, TRACK_MORPH>(out);
  AddTrackFamily<ExplosionTrack, ExplosionSequence, ExplosionKey, TRACK_EXPLOSION>(out);
  AddTrackFamily<WindTrack, WindSequence, WindKey, TRACK_WIND>(out);
  AddTrackFamily<MeltTrack, MeltSequence, MeltKey, TRACK_MELT>(out);
  AddTrackFamily<TaperTrack, TaperSequence, TaperKey, TRACK_TAPER>(out);
  AddTrackFamily<TwistTrack, TwistSequence, TwistKey, TRACK_TWIST>(out);
  AddTrackFamily<BendTrack, BendSequence, BendKey, TRACK_BEND>(out);
  AddTrackFamily<ShatterTrack, ShatterSequence, ShatterKey, TRACK_SHATTER>(out);
  AddTrackFamily<FormulaTrack, FormulaSequence, FormulaKey, TRACK_FORMULA>(out);
  AddTrackFamily<PluginTrack, PluginSequence, PluginKey, TRACK_PLUGIN>(out);
  AddTrackFamily<BooleTrack, BooleSequence, BooleKey, TRACK_BOOLE>(out);
  // The distance covered is the number of bindings, not of families: 24 families of three classes
  // give 72.
  return int32_t(out - bindings);
}

}  // namespace

int RegisterAnimationTypes() {
  BuiltinBinding bindings[3 * kFamilies];
  // Families runs before the call is entered, so the array is already filled when it is read.
  return RegisterBoundTypes(bindings, Families(bindings));
}

int BindAnimationTypes() {
  BuiltinBinding bindings[3 * kFamilies];
  return BindBuiltinTypes(bindings, Families(bindings));
}

}  // namespace vorlan
