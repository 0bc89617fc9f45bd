/*
 * Checks key recording and key jumps on a document with one active polygon object. The fixture
 * builds tracks, sequences and keys in frames, and At sets the time and the object's position
 * before a recording. The tests then look at the sequences, keys, tangents and undo entries left
 * behind. Times are compared as frame numbers at 25 fps, so the 5 s steps of the code show up as
 * 125 frames.
 */
#include "animation/windows/time_manager_keys.h"

#include <gtest/gtest.h>

#include <functional>

#include "animation/animation_test_support.h"
#include "animation/psr_tracks.h"
#include "scene/documents/document_test_support.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan::testing {
namespace {
namespace time_manager_keys_test {

class TimeManagerKeysTest : public AnimationTypesTest {
 protected:
  // Objects that undo can copy.
  static void SetUpTestSuite() {
    AnimationTypesTest::SetUpTestSuite();
    RegisterDocumentStandIns();
  }
  void SetUp() override {
    AnimationTypesTest::SetUp();
    object = AddObject(nullptr);
    document.SetActiveObject(object);
  }
  SceneObject* AddObject(SceneObject* parent) {
    SceneObject* made = AllocObject(OBJECT_POLYGON);
    document.InsertObject(made, parent, nullptr, 0);
    return made;
  }
  // Whether any object of the document has a track.
  bool AnyTracks() {
    bool found = false;
    // A std::function is used because the lambda calls itself; the loop takes the siblings and the
    // recursion takes the children.
    std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
      for (; o; o = o->GetNext()) {
        if (o->GetFirstTrack()) found = true;
        walk(o->GetDown());
      }
    };
    walk(document.GetFirstObject());
    return found;
  }
  // The document time moves without the tracks then overriding the channels.
  void At(double frame, const Vector& position = Vector(1, 2, 3)) {
    document.SetTime(Frames(frame), 1, 0, 0, 0);
    // Set after the time, so this is the position that a following recording reads from the
    // object.
    object->SetPosition(position.x, position.y, position.z);
  }
  PositionKey* AddPositionKey(Track* track, Sequence* sequence, double frame, float x) {
    return AddKeyOf<PositionKey>(track, sequence, frame, [x](PositionKey* k) { k->data.value = Vector(x, 0, 0); });
  }
  // Must match the document's frame rate, or the expected frame numbers no longer fit.
  static int32_t FrameOf(const Time& t) { return t.GetFrame(25); }
};

TEST_F(TimeManagerKeysTest, FreeRangeKeepsAFrameFromNeighboursAndRefusesTakenTimes) {
  // Sequences 10..20 (looping once, so it reaches 31) and 40..50: the document is 50 frames long.
  Track* track = AddTrack(TRACK_POSITION);
  // Frames 10..20 are 11 frames long, so one repetition runs from 21 to 31.
  AddSequence(track, 10, 20)->SetLoops(1);
  AddSequence(track, 40, 50);
  struct Case {
    double t;
    int32_t free, start, end;
  } cases[] = {
      {5, 1, 0, 9},     // before the first: from 0 (no gap at 0) to a frame before it
      {35, 1, 32, 39},  // between the repetition's end and the next start
      {15, 0, 0, 0},    // inside a sequence
      {25, 0, 0, 0},    // inside a repetition
      {45, 0, 0, 0},
      {60, 1, 51, 175},  // squeezed at the document's end: grown by 5 s
  };
  for (const Case& c : cases) {
    Time start, end;
    ASSERT_EQ(FindFreeSequenceRange(object, Frames(c.t), TRACK_POSITION, &start, &end), c.free) << c.t;
    // The bounds mean nothing when the time is taken, so they are compared only for free times.
    if (!c.free) continue;
    EXPECT_EQ(FrameOf(start), c.start) << c.t;
    EXPECT_EQ(FrameOf(end), c.end) << c.t;
  }
}

TEST_F(TimeManagerKeysTest, RecordingOutsideSequencesCreatesOneOverTheFreeRange) {
  Track* track = AddTrack(TRACK_POSITION);
  AddSequence(track, 10, 20);
  AddSequence(track, 40, 50);

  At(30, Vector(7, 8, 9));
  ASSERT_EQ(RecordPSRKey(object, TRACK_POSITION, object->GetPosition()), 1);
  Sequence* created = FindSequenceAt(object, Frames(30), TRACK_POSITION);
  ASSERT_NE(created, nullptr);
  // The neighbours end at 20 and start at 40; a frame of distance on each side leaves 21..39.
  EXPECT_EQ(FrameOf(created->GetStart()), 21);
  EXPECT_EQ(FrameOf(created->GetEnd()), 39);
  ASSERT_EQ(created->GetKeyCount(), 1);
  EXPECT_EQ(FrameOf(created->GetFirstKey()->GetTime()), 30);
  // The last component shows that the whole vector reached the key.
  EXPECT_EQ(PSRKeyData::Of(created->GetFirstKey())->value.z, 9.0f);

  // Beyond the document's end the sequence grows in 5 s steps until it holds the time.
  At(200);
  ASSERT_EQ(RecordPSRKey(object, TRACK_POSITION, object->GetPosition()), 1);
  Sequence* late = FindSequenceAt(object, Frames(200), TRACK_POSITION);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(FrameOf(late->GetStart()), 51);
  // The range after frame 50 is squeezed to nothing and first grows to 175. That still lies before
  // 200, so a second step of 125 frames takes it to 300.
  EXPECT_EQ(FrameOf(late->GetEnd()), 50 + 2 * 125);
}

TEST_F(TimeManagerKeysTest, RecordingWithoutATrackMakesTrackAndSequenceOverTheDocument) {
  At(12, Vector(4, 5, 6));
  ASSERT_EQ(RecordPSRKey(object, TRACK_SCALE, Vector(4, 5, 6)), 1);
  Track* track = FindFirstTrackOfType(object, TRACK_SCALE);
  ASSERT_NE(track, nullptr);
  Sequence* sequence = track->GetFirstSequence();
  ASSERT_NE(sequence, nullptr);
  // With no other sequence in the way, neither end is moved by a frame.
  EXPECT_EQ(FrameOf(sequence->GetStart()), 0);
  EXPECT_EQ(FrameOf(sequence->GetEnd()), 125);  // an empty scene lasts 5 s
  PSRKeyData* data = PSRKeyData::Of(sequence->GetFirstKey());
  EXPECT_EQ(data->value.y, 5.0f);
  EXPECT_EQ(data->left.x, 0.0f);  // a lone key keeps zero tangents
  EXPECT_EQ(data->right.x, 0.0f);
}

TEST_F(TimeManagerKeysTest, RecordingAtAKeyChangesItAndRetangentsItsNeighbours) {
  Track* track = AddTrack(TRACK_POSITION);
  Sequence* sequence = AddSequence(track, 0, 100);
  PositionKey* first = AddPositionKey(track, sequence, 0, 0);
  // The middle key sits on the frame that is recorded below, so recording has to find it and not
  // add another.
  PositionKey* middle = AddPositionKey(track, sequence, 50, 0);
  PositionKey* last = AddPositionKey(track, sequence, 100, 0);

  At(50, Vector(10, 0, 0));
  ASSERT_EQ(RecordPSRKey(object, TRACK_POSITION, object->GetPosition()), 1);
  // Still three keys: the existing one was changed in place.
  EXPECT_EQ(sequence->GetKeyCount(), 3);
  EXPECT_EQ(middle->data.value.x, 10.0f);
  // All three tangents were flat; the outer keys now point at the raised middle.
  EXPECT_NE(first->data.right.x, 0.0f);
  // The neighbours were never recorded themselves, so this change comes from the tangent update
  // around the middle key.
  EXPECT_NE(last->data.left.x, 0.0f);
}

TEST_F(TimeManagerKeysTest, RecordingInARepetitionRecordsNothingForThatChannel) {
  Track* track = AddTrack(TRACK_POSITION);
  Sequence* sequence = AddSequence(track, 0, 20);
  // The sequence is 21 frames long, so its first repetition covers 21..41 and holds frame 30.
  sequence->SetLoops(2);
  At(30);
  EXPECT_EQ(RecordPSRKey(object, TRACK_POSITION, object->GetPosition()), 0);
  // Neither a new sequence nor a key in the old one may appear, since the time is taken by a
  // repetition.
  EXPECT_EQ(track->GetSequenceCount(), 1);
  EXPECT_EQ(sequence->GetKeyCount(), 0);
}

TEST_F(TimeManagerKeysTest, RecordKeysKeysOnlyCheckedChannelsUnderOneUndo) {
  At(10);
  RecordChannels channels;
  // Position and direction stay selected by default, so the missing scale track shows that the
  // flag is obeyed.
  channels.scale = 0;
  ASSERT_EQ(RecordKeys(&document, channels), 1);
  EXPECT_NE(FindFirstTrackOfType(object, TRACK_POSITION), nullptr);
  EXPECT_EQ(FindFirstTrackOfType(object, TRACK_SCALE), nullptr);
  EXPECT_NE(FindFirstTrackOfType(object, TRACK_DIRECTION), nullptr);
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_FULL);

  ASSERT_EQ(document.GetUndoBuffer()->Undo(), 1);
  // Recording made two tracks, and a single undo has to remove both.
  EXPECT_FALSE(AnyTracks());
}

TEST_F(TimeManagerKeysTest, SubObjectsRecordTheSubtreeUnderOneUndoOfTheTree) {
  SceneObject* child = AddObject(object);
  SceneObject* grandchild = AddObject(child);
  At(10);
  RecordChannels channels;
  channels.children = 1;
  // Leaving just one channel makes a position track on each object proof that the walk reached it.
  channels.scale = channels.direction = 0;
  ASSERT_EQ(RecordKeys(&document, channels), 1);
  // This kind differs from that of a recording without children, as the entry must hold the
  // descendants too.
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_FULL_R);
  for (SceneObject* o : {object, child, grandchild}) EXPECT_NE(FindFirstTrackOfType(o, TRACK_POSITION), nullptr);

  ASSERT_EQ(document.GetUndoBuffer()->Undo(), 1);
  // Checks the whole document, so a track left on the child or grandchild would also fail the
  // test.
  EXPECT_FALSE(AnyTracks());
}

TEST_F(TimeManagerKeysTest, RecordKeysWithoutActiveObjectDoesNothing) {
  document.ClearActive(1, 0, 0, nullptr);
  EXPECT_EQ(RecordKeys(&document, RecordChannels()), 0);
  EXPECT_EQ(RecordKeys(nullptr, RecordChannels()), 0);
  // The object still exists but is no longer active, so it must stay without tracks.
  EXPECT_EQ(object->GetFirstTrack(), nullptr);
}

TEST_F(TimeManagerKeysTest, JumpToKeyFindsNeighbouringKeysOfEveryChannelButNotRepetitions) {
  Track* position = AddTrack(TRACK_POSITION);
  // Position keys at 10 and 20 and a scale key at 40 make the jump from 20 to 40 cross from one
  // track to another.
  Sequence* sequence = AddSequence(position, 0, 40);
  for (double frame : {10.0, 20.0}) AddPositionKey(position, sequence, frame, 0);
  Track* scale = AddTrack(TRACK_SCALE);
  Sequence* looping = AddSequence(scale, 30, 40);
  // Each repetition is 11 frames long, which would place copies of the key at 51, 62 and 73. From
  // frame 40 the forward jump must still find nothing.
  looping->SetLoops(3);
  AddKeyOf<ScaleKey>(scale, looping, 40, [](ScaleKey*) {});

  struct Case {
    double now;
    int32_t forward, found, frame;
  } cases[] = {
      {20, 1, 1, 40}, {20, 0, 1, 10}, {40, 1, 0, 0},  // frames 51, 62, 73 are repetitions
      {10, 0, 0, 0},  {0, 1, 1, 10},
  };
  for (const Case& c : cases) {
    At(c.now);
    Time target;
    ASSERT_EQ(JumpToKey(&document, c.forward, &target), c.found) << c.now << " " << c.forward;
    // On a miss the target is not written, so there is no frame to compare.
    if (c.found) {
      EXPECT_EQ(FrameOf(target), c.frame) << c.now << " " << c.forward;
    }
  }
  document.ClearActive(1, 0, 0, nullptr);
  Time target;
  // Keys are still there, but without an active object there is nothing to search.
  EXPECT_EQ(JumpToKey(&document, 1, &target), 0);
}

}  // namespace time_manager_keys_test
}  // namespace
}  // namespace vorlan::testing
