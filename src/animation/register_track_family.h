#pragma once
// Binds one track type's three classes to their ids in the type registry: the
// track under T, the sequence under T + 100, the key under T + 200.
#include <cstdint>

#include "platform/os/type_registry.h"
#include "scene/key.h"
#include "scene/sequence.h"
#include "scene/track.h"

namespace vorlan {

// Memory allocation tags: tracks 925000 + n, sequences 925100 + n, keys 925200 + n
// for the track type 5200 + n.
inline constexpr int32_t kTrackMemoryTag = 925000;
inline constexpr int32_t kSequenceMemoryTag = 925100;
inline constexpr int32_t kKeyMemoryTag = 925200;

// The factories call allocators as functions answering the base type.
template <class Base, class Element, int32_t Tag>
Base* AllocateElement() {
  return new (Tag) Element();
}

// 1 when all three ids were free.
template <class T, class S, class K, int32_t TrackType>
int RegisterTrackFamily() {
  constexpr int32_t n = TrackType - 5200;
  int ok = TypeRegistry::Register(TrackType, TYPE_TRACK, 0,
                                  reinterpret_cast<void*>(&AllocateElement<Track, T, kTrackMemoryTag + n>));
  ok &= TypeRegistry::Register(TrackType + 100, TYPE_SEQUENCE, 0,
                               reinterpret_cast<void*>(&AllocateElement<Sequence, S, kSequenceMemoryTag + n>));
  ok &= TypeRegistry::Register(TrackType + 200, TYPE_KEY, 0,
                               reinterpret_cast<void*>(&AllocateElement<Key, K, kKeyMemoryTag + n>));
  return ok;
}

}  // namespace vorlan
