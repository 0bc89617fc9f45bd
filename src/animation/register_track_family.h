#pragma once
// One track type's three classes as bindings of the built-in type table: the
// track under T, the sequence under T + 100, the key under T + 200, each
// allocated with the table's memory tag.
#include <cstdint>

#include "scene/builtin_types.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {

template <class T, class S, class K, int32_t TrackType>
void AddTrackFamily(BuiltinBinding*& out) {
  *out++ = BindingOf<Track, T, TYPE_TRACK, TrackType>();
  *out++ = BindingOf<Sequence, S, TYPE_SEQUENCE, TrackType + 100>();
  *out++ = BindingOf<Key, K, TYPE_KEY, TrackType + 200>();
}

// Registers the three alone (tests, tools); 1 when no id was held by another kind.
template <class T, class S, class K, int32_t TrackType>
int RegisterTrackFamily() {
  BuiltinBinding bindings[3];
  BuiltinBinding* out = bindings;
  AddTrackFamily<T, S, K, TrackType>(out);
  return RegisterBoundTypes(bindings, 3);
}

}  // namespace vorlan
