#pragma once
// A 25 fps document holding one plain object, with the animation types
// registered once per test program, and helpers to build tracks on the object.
#include <gtest/gtest.h>

#include <cstdint>

#include "animation/animation_types.h"
#include "platform/os/type_registry.h"
#include "scene/object_type_ids.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan::testing {

class PlainObject : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_POLYGON; }
};

class AnimationTypesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TypeEntry* entry = nullptr;
    if (!TypeRegistry::Find(TRACK_POSITION, &entry, TYPE_TRACK)) {
      ASSERT_EQ(RegisterAnimationTypes(), 1);
    }
    if (!TypeRegistry::Find(TAG_PROTECTION, &entry, TYPE_TAG)) RegisterDataTagTypes();
  }
  void SetUp() override {
    document.SetFps(25);
    object = new (4713) PlainObject();
    document.GetObjectList()->InsertFirst(object);
  }

  Track* AddTrack(int32_t type) {
    Track* track = AllocTrack(type);
    object->InsertTrack(track, 0);
    return track;
  }
  Sequence* AddSequence(Track* track, double from, double to) {
    Sequence* sequence = AllocSequence(track);
    sequence->SetStart(Frames(from));
    sequence->SetEnd(Frames(to));
    EXPECT_EQ(track->InsertSequence(sequence), 1);
    return sequence;
  }
  // A key of the track's type at the frame; fill sets its record.
  template <class K, class Fill>
  K* AddKeyOf(Track* track, Sequence* sequence, double frame, Fill fill) {
    auto* key = static_cast<K*>(AllocKey(track));
    fill(key);
    key->SetTime(Frames(frame));
    EXPECT_EQ(sequence->InsertKey(key), 1);
    return key;
  }

  Document document;
  SceneObject* object = nullptr;
};

}  // namespace vorlan::testing
