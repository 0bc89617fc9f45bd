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

int RegisterAnimationTypes() {
  // In the order of the type catalogue; camera and light keys hold object records
  // and are registered by the objects library.
  int ok = RegisterTrackFamily<VisibilityTrack, VisibilitySequence, VisibilityKey, TRACK_VISIBILITY>();
  ok &= RegisterTrackFamily<PositionTrack, PositionSequence, PositionKey, TRACK_POSITION>();
  ok &= RegisterTrackFamily<ScaleTrack, ScaleSequence, ScaleKey, TRACK_SCALE>();
  ok &= RegisterTrackFamily<DirectionTrack, DirectionSequence, DirectionKey, TRACK_DIRECTION>();
  ok &= RegisterTrackFamily<SplineTrack, SplineSequence, SplineKey, TRACK_SPLINE>();
  ok &= RegisterTrackFamily<TangentialSplineTrack, TangentialSplineSequence, SplineTangentialKey,
                            TRACK_TANGENTIAL_SPLINE>();
  ok &= RegisterTrackFamily<KinematicTrack, KinematicSequence, KinematicKey, TRACK_KINEMATIC>();
  ok &= RegisterTrackFamily<AlignToPathTrack, AlignToPathSequence, AlignToPathKey, TRACK_ALIGN_TO_PATH>();
  ok &= RegisterTrackFamily<AlignToObjectTrack, AlignToObjectSequence, AlignToObjectKey, TRACK_ALIGN_TO_OBJECT>();
  ok &= RegisterTrackFamily<TextureTrack, TextureSequence, TextureKey, TRACK_TEXTURE>();
  ok &= RegisterTrackFamily<EnviromentTrack, EnviromentSequence, EnviromentKey, TRACK_ENVIROMENT>();
  ok &= RegisterTrackFamily<PulsateTrack, PulsateSequence, PulsateKey, TRACK_PULSATE>();
  ok &= RegisterTrackFamily<VibrateTrack, VibrateSequence, VibrateKey, TRACK_VIBRATE>();
  ok &= RegisterTrackFamily<MorphTrack, MorphSequence, MorphKey, TRACK_MORPH>();
  ok &= RegisterTrackFamily<ExplosionTrack, ExplosionSequence, ExplosionKey, TRACK_EXPLOSION>();
  ok &= RegisterTrackFamily<WindTrack, WindSequence, WindKey, TRACK_WIND>();
  ok &= RegisterTrackFamily<MeltTrack, MeltSequence, MeltKey, TRACK_MELT>();
  ok &= RegisterTrackFamily<TaperTrack, TaperSequence, TaperKey, TRACK_TAPER>();
  ok &= RegisterTrackFamily<TwistTrack, TwistSequence, TwistKey, TRACK_TWIST>();
  ok &= RegisterTrackFamily<BendTrack, BendSequence, BendKey, TRACK_BEND>();
  ok &= RegisterTrackFamily<ShatterTrack, ShatterSequence, ShatterKey, TRACK_SHATTER>();
  ok &= RegisterTrackFamily<FormulaTrack, FormulaSequence, FormulaKey, TRACK_FORMULA>();
  ok &= RegisterTrackFamily<PluginTrack, PluginSequence, PluginKey, TRACK_PLUGIN>();
  ok &= RegisterTrackFamily<BooleTrack, BooleSequence, BooleKey, TRACK_BOOLE>();
  return ok;
}

}  // namespace vorlan
