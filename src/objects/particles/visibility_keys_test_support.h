#pragma once
// A visibility track for the particle tests: one sequence from frame 0 to the
// last at 30 frames a second, with a key of each (frame, value).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "animation/visibility_track.h"
#include "scene/element_factories.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan::testing {

inline void AddVisibilityKeys(SceneObject* object, int32_t last,
                              std::initializer_list<std::pair<int32_t, float>> keys) {
  Track* track = AllocTrack(TRACK_VISIBILITY);
  ASSERT_NE(track, nullptr);
  object->InsertTrack(track, 1);
  Sequence* sequence = AllocSequence(track);
  ASSERT_NE(sequence, nullptr);
  Time t;
  sequence->SetStart(t.Set(0, 30));
  sequence->SetEnd(t.Set(last, 30));
  ASSERT_EQ(track->InsertSequence(sequence), 1);
  for (const auto& [frame, value] : keys) {
    auto* key = static_cast<VisibilityKey*>(AllocKey(track));
    ASSERT_NE(key, nullptr);
    key->visibility = value;
    key->SetTime(t.Set(frame, 30));
    ASSERT_EQ(sequence->InsertKey(key), 1);
  }
}

}  // namespace vorlan::testing
