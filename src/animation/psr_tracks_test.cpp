#include "animation/psr_tracks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animation/animation_types.h"
#include "animation/visibility_track.h"
#include "platform/math/vector.h"
#include "platform/os/type_registry.h"
#include "scene/document.h"
#include "scene/element_factories.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {

Time Frames(double frames) {
  Time t;
  t.Set(frames, 25);
  return t;
}

class PlainObject : public SceneObject {
 public:
  int32_t GetType() override { return 5100; }
};

// A 25 fps document holding one object; the animation types are registered once.
class AnimationTypesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TypeEntry* entry = nullptr;
    if (!TypeRegistry::Find(TRACK_POSITION, &entry, TYPE_TRACK)) {
      ASSERT_EQ(RegisterAnimationTypes(), 1);
    }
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
  Key* AddKey(Track* track, Sequence* sequence, double frame, const Vector& value) {
    Key* key = AllocKey(track);
    PSRKeyData::Of(key)->value = value;
    key->SetTime(Frames(frame));
    EXPECT_EQ(sequence->InsertKey(key), 1);
    return key;
  }

  Document document;
  SceneObject* object = nullptr;
};

TEST_F(AnimationTypesTest, EachTrackTypeNamesItsSequenceAndKeyTypes) {
  struct Case {
    int32_t type;
    int32_t moves[3];
    int32_t psr;
  } cases[] = {
      {TRACK_VISIBILITY, {0, 0, 0}, 0},
      {TRACK_POSITION, {1, 0, 0}, 1},
      {TRACK_SCALE, {0, 1, 0}, 1},
      {TRACK_DIRECTION, {0, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    Track* track = AllocTrack(c.type);
    ASSERT_NE(track, nullptr) << c.type;
    EXPECT_EQ(track->GetType(), c.type);
    EXPECT_EQ(track->GetBaseType(), c.type);
    EXPECT_EQ(track->GetPass(), 0);
    EXPECT_EQ(track->RunsInPreroll(), 1);
    EXPECT_EQ(track->MovesPosition(), c.moves[0]);
    EXPECT_EQ(track->MovesScale(), c.moves[1]);
    EXPECT_EQ(track->MovesRotation(), c.moves[2]);
    EXPECT_EQ(track->IsPSRTrack(), c.psr);
    Sequence* sequence = AllocSequence(track);
    Key* key = AllocKey(track);
    ASSERT_NE(sequence, nullptr);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(sequence->GetType(), c.type + 100);
    EXPECT_EQ(sequence->GetTrackType(), c.type);
    EXPECT_EQ(key->GetType(), c.type + 200);
    EXPECT_EQ(key->GetTrackType(), c.type);
    EXPECT_EQ(key->GetVersion(), 0);
    EXPECT_EQ(key->GetValueCount(), c.psr ? 3 : 1);
    EXPECT_EQ(PSRKeyData::Of(key) != nullptr, c.psr == 1);
    char name[256] = {};
    track->CopyName(name);
    EXPECT_STRNE(name, "");
    key->Delete(1);
    sequence->Delete(1);
    track->Delete(1);
  }
}

TEST_F(AnimationTypesTest, NewKeysStartNeutral) {
  Track* scale = AllocTrack(TRACK_SCALE);
  Track* position = AllocTrack(TRACK_POSITION);
  Key* scaleKey = AllocKey(scale);
  Key* positionKey = AllocKey(position);
  EXPECT_FLOAT_EQ(PSRKeyData::Of(scaleKey)->value.y, 1.0f);
  EXPECT_FLOAT_EQ(Vector::Length(PSRKeyData::Of(scaleKey)->right), 0.0f);
  EXPECT_FLOAT_EQ(Vector::Length(PSRKeyData::Of(positionKey)->value), 0.0f);
  for (Key* key : {scaleKey, positionKey}) key->Delete(1);
  for (Track* track : {scale, position}) track->Delete(1);
}

TEST_F(AnimationTypesTest, AnimateWritesEachTracksChannel) {
  Track* position = AddTrack(TRACK_POSITION);
  Track* scale = AddTrack(TRACK_SCALE);
  Track* direction = AddTrack(TRACK_DIRECTION);
  for (Track* track : {position, scale, direction}) {
    Sequence* sequence = AddSequence(track, 0, 20);
    AddKey(track, sequence, 0, Vector(0, 0, 0));
    AddKey(track, sequence, 20, Vector(2, 4, 6));
    track->Animate(&document, object, Frames(5));
  }
  EXPECT_FLOAT_EQ(object->GetPosition().y, 1.0f);
  EXPECT_FLOAT_EQ(object->GetScale().z, 1.5f);
  EXPECT_FLOAT_EQ(object->GetRotation().x, 0.5f);
  // Nothing near the time leaves the channel alone.
  Track* empty = AddTrack(TRACK_POSITION);
  empty->Animate(&document, object, Frames(10));
  EXPECT_FLOAT_EQ(object->GetPosition().y, 1.0f);
}

TEST_F(AnimationTypesTest, KeysRecordTheirObjectsChannel) {
  object->SetScale(2, 1, 1);
  object->SetPosition(3, 4, 5);
  Track* scale = AddTrack(TRACK_SCALE);
  Track* position = AddTrack(TRACK_POSITION);
  Key* scaleKey = AddKey(scale, AddSequence(scale, 0, 10), 0, Vector(1, 1, 1));
  Key* positionKey = AddKey(position, AddSequence(position, 0, 10), 0, Vector());
  PSRKeyData::Of(positionKey)->right = Vector(1, 1, 1);
  EXPECT_EQ(scaleKey->SetFromObject(), 1);
  EXPECT_EQ(positionKey->SetFromObject(), 1);
  EXPECT_FLOAT_EQ(PSRKeyData::Of(scaleKey)->value.x, 2.0f);
  EXPECT_FLOAT_EQ(PSRKeyData::Of(positionKey)->value.z, 5.0f);
  EXPECT_FLOAT_EQ(PSRKeyData::Of(positionKey)->right.x, 1.0f);  // tangents stay
  Key* free = AllocKey(position);
  EXPECT_EQ(free->SetFromObject(), 0);
  free->Delete(1);
  // The visibility key records nothing.
  Track* visibility = AddTrack(TRACK_VISIBILITY);
  Key* visibilityKey = AllocKey(visibility);
  EXPECT_EQ(visibilityKey->SetFromObject(), 0);
  visibilityKey->Delete(1);
}

TEST_F(AnimationTypesTest, VisibilityIsReadNotApplied) {
  Track* visibility = AddTrack(TRACK_VISIBILITY);
  EXPECT_FLOAT_EQ(object->GetVisibility(Frames(3)), 1.0f);
  Sequence* sequence = AddSequence(visibility, 0, 10);
  for (double frame : {0.0, 10.0}) {
    auto* key = static_cast<VisibilityKey*>(AllocKey(visibility));
    key->visibility = float(frame / 10.0);
    key->SetTime(Frames(frame));
    sequence->InsertKey(key);
  }
  visibility->Animate(&document, object, Frames(3));
  EXPECT_FLOAT_EQ(object->visibility, 1.0f);
  EXPECT_FLOAT_EQ(object->GetVisibility(Frames(3)), 0.3f);
}

// With a straight time curve a position sequence runs at constant speed along its
// path even where the Hermite segment itself speeds up and slows down.
TEST_F(AnimationTypesTest, StraightTimeCurveGivesConstantSpeedAlongThePath) {
  Track* position = AddTrack(TRACK_POSITION);
  Sequence* sequence = AddSequence(position, 0, 100);
  AddKey(position, sequence, 0, Vector(0, 0, 0));
  AddKey(position, sequence, 100, Vector(100, 0, 0));
  // Tangents that make the segment start slowly.
  PSRKeyData::Of(sequence->GetFirstKey())->right = Vector(2, 0, 0);
  PSRKeyData::Of(sequence->GetLastKey())->left = Vector(-40, 0, 0);
  Vector plain;
  position->Evaluate(Frames(25), &plain.x);
  EXPECT_GT(std::fabs(plain.x - 25.0f), 5.0f);  // not uniform without a curve

  for (float x : {0.0f, 1.0f}) {
    Key* timeKey = AllocKey(position);
    PSRKeyData::Of(timeKey)->value = Vector(x, x, 0);
    ASSERT_EQ(sequence->InsertTimeKey(timeKey), 1);
  }
  sequence->UpdateTimeKeyTangents();
  for (double frame : {10.0, 25.0, 50.0, 80.0}) {
    Vector at;
    ASSERT_NE(position->Evaluate(Frames(frame), &at.x), nullptr);
    EXPECT_NEAR(at.x, frame, 1.0) << frame;
  }
}

}  // namespace
}  // namespace vorlan
