#include "animation/animation_types.h"

#include <cstdint>

#include "animation/psr_tracks.h"
#include "animation/visibility_track.h"
#include "platform/os/type_registry.h"

namespace vorlan {

namespace {

// Memory allocation tags: tracks 925000 + n, sequences 925100 + n, keys 925200 + n
// for the track type 5200 + n.
constexpr int32_t kTrackMemoryTag = 925000;
constexpr int32_t kSequenceMemoryTag = 925100;
constexpr int32_t kKeyMemoryTag = 925200;

// The factories call allocators as functions answering the base type.
template <class Base, class Element, int32_t Tag>
Base* Allocate() {
  return new (Tag) Element();
}

template <class T, class S, class K, int32_t TrackType>
int RegisterFamily() {
  constexpr int32_t n = TrackType - 5200;
  int ok = TypeRegistry::Register(TrackType, TYPE_TRACK, 0, reinterpret_cast<void*>(&Allocate<Track, T, kTrackMemoryTag + n>));
  ok &= TypeRegistry::Register(TrackType + 100, TYPE_SEQUENCE, 0,
                               reinterpret_cast<void*>(&Allocate<Sequence, S, kSequenceMemoryTag + n>));
  ok &= TypeRegistry::Register(TrackType + 200, TYPE_KEY, 0, reinterpret_cast<void*>(&Allocate<Key, K, kKeyMemoryTag + n>));
  return ok;
}

}  // namespace

int RegisterAnimationTypes() {
  int ok = RegisterFamily<VisibilityTrack, VisibilitySequence, VisibilityKey, TRACK_VISIBILITY>();
  ok &= RegisterFamily<PositionTrack, PositionSequence, PositionKey, TRACK_POSITION>();
  ok &= RegisterFamily<ScaleTrack, ScaleSequence, ScaleKey, TRACK_SCALE>();
  ok &= RegisterFamily<DirectionTrack, DirectionSequence, DirectionKey, TRACK_DIRECTION>();
  return ok;
}

}  // namespace vorlan
