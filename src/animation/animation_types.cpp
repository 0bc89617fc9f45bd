#include "animation/animation_types.h"

#include <cstdint>

#include "animation/psr_tracks.h"
#include "animation/visibility_track.h"
#include "scene/builtin_types.h"

namespace vorlan {

namespace {

// The track under T, its sequence under T + 100, its key under T + 200.
template <class T, class S, class K, int32_t TrackType>
void AddFamily(BuiltinBinding*& out) {
  *out++ = BindingOf<Track, T, TYPE_TRACK, TrackType>();
  *out++ = BindingOf<Sequence, S, TYPE_SEQUENCE, TrackType + 100>();
  *out++ = BindingOf<Key, K, TYPE_KEY, TrackType + 200>();
}

constexpr int32_t kFamilies = 4;

// In the order of the built-in type table.
int32_t Families(BuiltinBinding* bindings) {
  BuiltinBinding* out = bindings;
  AddFamily<VisibilityTrack, VisibilitySequence, VisibilityKey, TRACK_VISIBILITY>(out);
  AddFamily<PositionTrack, PositionSequence, PositionKey, TRACK_POSITION>(out);
  AddFamily<ScaleTrack, ScaleSequence, ScaleKey, TRACK_SCALE>(out);
  AddFamily<DirectionTrack, DirectionSequence, DirectionKey, TRACK_DIRECTION>(out);
  return int32_t(out - bindings);
}

}  // namespace

int RegisterAnimationTypes() {
  BuiltinBinding bindings[3 * kFamilies];
  return RegisterBoundTypes(bindings, Families(bindings));
}

int BindAnimationTypes() {
  BuiltinBinding bindings[3 * kFamilies];
  return BindBuiltinTypes(bindings, Families(bindings));
}

}  // namespace vorlan
