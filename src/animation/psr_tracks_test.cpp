/*
 * Checks the position, scale, direction and visibility tracks, from the keys they hold to the
 * channels they write on an object. The fixture's helpers build tracks, sequences and keys, which
 * the tests then evaluate directly, animate, or drive through the document's time. Later tests
 * cover re-timing, where a time curve decides how far along its path a sequence is, and the table
 * of path samples kept for it. These read running counters such as PathSamplesTaken before and
 * after a step and compare the difference, since the counts carry over from earlier work.
 */
#include "animation/psr_tracks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <vector>

#include "animation/animation_test_support.h"
#include "animation/visibility_track.h"
#include "platform/math/vector.h"
#include "platform/os/type_registry.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "python_script.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace psr_tracks_test {

using testing::Frames;

// Position, scale and direction keys by their vector.
class PSRTrackTest : public testing::AnimationTypesTest {
 protected:
  // Serves the three vector tracks only: PSRKeyData::Of gives null for a visibility key, so the
  // callback would write through a null pointer there.
  Key* AddKey(Track* track, Sequence* sequence, double frame, const Vector& value) {
    return AddKeyOf<Key>(track, sequence, frame, [&](Key* key) { PSRKeyData::Of(key)->value = value; });
  }
};

TEST_F(PSRTrackTest, EachTrackTypeNamesItsSequenceAndKeyTypes) {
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
  // The expected values follow from the type id alone, so a new track type needs just a row in the
  // table above.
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
    // Sequence and key ids are offsets from the track's id: a track of type T has sequences of
    // type T + 100 and keys of type T + 200.
    EXPECT_EQ(sequence->GetType(), c.type + 100);
    EXPECT_EQ(sequence->GetTrackType(), c.type);
    EXPECT_EQ(key->GetType(), c.type + 200);
    EXPECT_EQ(key->GetTrackType(), c.type);
    EXPECT_EQ(key->GetVersion(), 0);
    // A vector key offers its three components as values, a visibility key its single number.
    EXPECT_EQ(key->GetValueCount(), c.psr ? 3 : 1);
    EXPECT_EQ(PSRKeyData::Of(key) != nullptr, c.psr == 1);
    char name[256] = {};
    track->CopyName(name);
    EXPECT_STRNE(name, "");
    // Nothing here was inserted into an owner, so the test deletes each piece itself, the key and
    // the sequence before the track they were made for.
    key->Delete(1);
    sequence->Delete(1);
    track->Delete(1);
  }
}

// A fresh scale key must hold 1, since 0 would collapse the object. Position starts at the zero
// vector, and the tangents start without length.
TEST_F(PSRTrackTest, NewKeysStartNeutral) {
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

// Frame 5 of 20 is a quarter of the way, so each channel gets a quarter of the last key's vector:
// y 4 gives 1, z 6 gives 1.5 and x 2 gives 0.5. Reading another component per channel keeps the
// three expected numbers apart.
TEST_F(PSRTrackTest, AnimateWritesEachTracksChannel) {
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
  // This track has no sequence at all, so Animate finds no value and the position written by the
  // first track has to survive.
  empty->Animate(&document, object, Frames(10));
  EXPECT_FLOAT_EQ(object->GetPosition().y, 1.0f);
}

// The keys start with other vectors than the object's, so a match afterwards can only come from
// SetFromObject.
TEST_F(PSRTrackTest, KeysRecordTheirObjectsChannel) {
  object->SetScale(2, 1, 1);
  object->SetPosition(3, 4, 5);
  Track* scale = AddTrack(TRACK_SCALE);
  Track* position = AddTrack(TRACK_POSITION);
  Key* scaleKey = AddKey(scale, AddSequence(scale, 0, 10), 0, Vector(1, 1, 1));
  Key* positionKey = AddKey(position, AddSequence(position, 0, 10), 0, Vector());
  // A tangent that differs from the new key's zero shows whether recording replaces the value
  // alone.
  PSRKeyData::Of(positionKey)->right = Vector(1, 1, 1);
  EXPECT_EQ(scaleKey->SetFromObject(), 1);
  EXPECT_EQ(positionKey->SetFromObject(), 1);
  EXPECT_FLOAT_EQ(PSRKeyData::Of(scaleKey)->value.x, 2.0f);
  EXPECT_FLOAT_EQ(PSRKeyData::Of(positionKey)->value.z, 5.0f);
  EXPECT_FLOAT_EQ(PSRKeyData::Of(positionKey)->right.x, 1.0f);  // tangents stay
  // Allocated for the track but inserted in no sequence, the key has no way to reach an object,
  // and recording answers 0.
  Key* free = AllocKey(position);
  EXPECT_EQ(free->SetFromObject(), 0);
  free->Delete(1);
  // The visibility key records nothing.
  Track* visibility = AddTrack(TRACK_VISIBILITY);
  Key* visibilityKey = AllocKey(visibility);
  EXPECT_EQ(visibilityKey->SetFromObject(), 0);
  visibilityKey->Delete(1);
}

TEST_F(PSRTrackTest, VisibilityIsReadNotApplied) {
  Track* visibility = AddTrack(TRACK_VISIBILITY);
  // With no sequence on the track yet, the answer is the object's own visibility of 1.
  EXPECT_FLOAT_EQ(object->GetVisibility(Frames(3)), 1.0f);
  Sequence* sequence = AddSequence(visibility, 0, 10);
  for (double frame : {0.0, 10.0}) {
    // The number sits in VisibilityKey itself, outside PSRKeyData, so AddKey can't be used here.
    auto* key = static_cast<VisibilityKey*>(AllocKey(visibility));
    // Runs from 0 at frame 0 to 1 at frame 10, which makes the value at frame 3 equal to 0.3.
    key->visibility = float(frame / 10.0);
    key->SetTime(Frames(frame));
    sequence->InsertKey(key);
  }
  visibility->Animate(&document, object, Frames(3));
  // Animate leaves the stored field at 1. The animated value comes out only when GetVisibility is
  // asked for a time.
  EXPECT_FLOAT_EQ(object->visibility, 1.0f);
  EXPECT_FLOAT_EQ(object->GetVisibility(Frames(3)), 0.3f);
}

// With a straight time curve a position sequence runs at constant speed along its
// path even where the Hermite segment itself speeds up and slows down.
TEST_F(PSRTrackTest, StraightTimeCurveGivesConstantSpeedAlongThePath) {
  Track* position = AddTrack(TRACK_POSITION);
  Sequence* sequence = AddSequence(position, 0, 100);
  AddKey(position, sequence, 0, Vector(0, 0, 0));
  AddKey(position, sequence, 100, Vector(100, 0, 0));
  // Tangents that make the segment start slowly.
  PSRKeyData::Of(sequence->GetFirstKey())->right = Vector(2, 0, 0);
  // The incoming tangent is stored negated, so -40 points forward along x. The evaluation scales
  // both tangents by 4, which makes the segment leave the first key slowly and reach the last one
  // fast.
  PSRKeyData::Of(sequence->GetLastKey())->left = Vector(-40, 0, 0);
  Vector plain;
  position->Evaluate(Frames(25), &plain.x);
  // At a quarter of the segment the Hermite terms give 15.625 for the end point, 1.125 for the
  // right tangent and -7.5 for the left one. That makes x 9.25, far from the 25 of an even run.
  EXPECT_GT(std::fabs(plain.x - 25.0f), 5.0f);  // not uniform without a curve

  // Two time keys, (0, 0) and (1, 1), form the straight curve: the share of the path covered
  // equals the share of the time passed.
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

// The dialog as a script: it records what it was given and answers a fixed result
// after changing the vectors.
struct ScriptedDialog {
  // The dialog is installed as a plain function pointer that carries no context, so its script and
  // its record have to be static. They keep their values from one call to the next.
  static inline int32_t answer = 0;
  static inline int32_t calls = 0;
  static inline int32_t mode = -1;
  static int32_t Run(Document* document, DialogWindow*, Vector* value, Vector* left, Vector* right, int32_t m) {
    ++calls;
    // Stays at -1 when no document is passed, so a test that finds the right mode has also proved
    // that a document came along.
    mode = document ? m : -1;
    *value = Vector(7, 8, 9);
    *left = Vector(-1, -1, -1);
    *right = Vector(2, 2, 2);
    // The vectors are overwritten whatever the answer is. A caller that handed over the key's own
    // vectors would therefore change the key even when the dialog is cancelled.
    return answer;
  }
};

TEST_F(PSRTrackTest, EditRunsTheValuesDialogByModeAndKeepsTheKeyUnlessConfirmed) {
  Key* free = AllocKey(AddTrack(TRACK_POSITION));
  EXPECT_EQ(free->Edit(nullptr), 0);  // no dialog installed
  // The installed dialog is shared beyond this test, so the previous one is kept and put back at
  // the end.
  const ValuesTangentsDialog before = SetValuesTangentsDialog(&ScriptedDialog::Run);
  // A dialog is installed now, yet the key belongs to no document, so Edit gives up before calling
  // it. The zero count below confirms that.
  EXPECT_EQ(free->Edit(nullptr), 0);  // in no document
  EXPECT_EQ(ScriptedDialog::calls, 0);
  free->Delete(1);

  const int32_t types[] = {TRACK_POSITION, TRACK_SCALE, TRACK_DIRECTION};
  // The index doubles as the expected mode: 0 for position, 1 for scale and 2 for direction.
  for (int32_t mode = 0; mode < 3; ++mode) {
    Track* track = AddTrack(types[mode]);
    Key* key = AddKey(track, AddSequence(track, 0, 10), 0, Vector(1, 2, 3));
    // With answer 0 the script still writes 9 and 2 into its vectors, so finding 3 and 0 in the
    // key proves the edit was dropped.
    ScriptedDialog::answer = 0;
    EXPECT_EQ(key->Edit(nullptr), 0);
    EXPECT_EQ(ScriptedDialog::mode, mode);
    EXPECT_FLOAT_EQ(PSRKeyData::Of(key)->value.z, 3.0f);
    EXPECT_FLOAT_EQ(PSRKeyData::Of(key)->right.x, 0.0f);
    ScriptedDialog::answer = 1;
    EXPECT_EQ(key->Edit(nullptr), 1);
    EXPECT_FLOAT_EQ(PSRKeyData::Of(key)->value.z, 9.0f);
    EXPECT_FLOAT_EQ(PSRKeyData::Of(key)->left.y, -1.0f);
    EXPECT_FLOAT_EQ(PSRKeyData::Of(key)->right.x, 2.0f);
  }
  SetValuesTangentsDialog(before);
}

TEST_F(PSRTrackTest, ProtectedObjectKeepsItsChannelsThroughTheDocumentTime) {
  object->SetPosition(5, 5, 5);
  ASSERT_NE(object->MakeTag(TAG_PROTECTION, 0, nullptr), nullptr);
  Track* position = AddTrack(TRACK_POSITION);
  Sequence* sequence = AddSequence(position, 0, 20);
  AddKey(position, sequence, 0, Vector(0, 0, 0));
  AddKey(position, sequence, 20, Vector(20, 0, 0));
  // The position has to be driven through the document here: the protection is checked on the way
  // from the document's time to the object.
  document.SetTime(Frames(10), 1, 1, 0, 0);
  EXPECT_FLOAT_EQ(object->GetPosition().x, 5.0f);
  object->KillTag(TAG_PROTECTION, 0);
  // The same time again, now without the tag: halfway between 0 and 20 gives x = 10.
  document.SetTime(Frames(10), 1, 1, 0, 0);
  EXPECT_FLOAT_EQ(object->GetPosition().x, 10.0f);
}

// Re-timing edges: past the range the result stays in the table; a path of no
// length still gives a time inside the range.
TEST_F(PSRTrackTest, PathLengthRetimingStaysInsideItsRange) {
  Track* position = AddTrack(TRACK_POSITION);
  Sequence* moving = AddSequence(position, 0, 50);
  AddKey(position, moving, 0, Vector(0, 0, 0));
  AddKey(position, moving, 50, Vector(30, 0, 0));
  for (float x : {0.0f, 1.0f}) {
    Key* timeKey = AllocKey(position);
    PSRKeyData::Of(timeKey)->value = Vector(x, x, 0);
    ASSERT_EQ(moving->InsertTimeKey(timeKey), 1);
  }
  // Frame 80 lies beyond the last key at frame 50, which is 2 seconds at 25 frames a second. The
  // mapping must stop there instead of reading past its samples.
  const Time past = MapTimeToPathLength(position, moving, Frames(80));
  EXPECT_NEAR(past.Get(), 2.0f, 1e-3f);  // the last key's time
  Vector value;
  Track::EvaluateVector(value, moving, past, 0);
  EXPECT_NEAR(value.x, 30.0f, 1e-3f);

  Track* still = AddTrack(TRACK_SCALE);
  Sequence* flat = AddSequence(still, 0, 50);
  AddKey(still, flat, 0, Vector(1, 1, 1));
  AddKey(still, flat, 25, Vector(1, 1, 1));
  AddKey(still, flat, 50, Vector(1, 1, 1));
  // Gives the second sequence the same time curve, so it too goes through the mapping by length.
  moving->CopyTimeKeysTo(flat);
  // Three equal keys leave a path of length 0, where a share of the length can't be found by
  // dividing by it. The loop below asks for a finite time between 0 and 2 seconds anyway.
  EXPECT_FLOAT_EQ(GetPathLength(flat), 0.0f);
  for (double frame : {0.0, 12.0, 50.0}) {
    const Time t = MapTimeToPathLength(still, flat, Frames(frame));
    EXPECT_TRUE(std::isfinite(t.Get())) << frame;
    EXPECT_GE(t.Get(), 0.0f);
    EXPECT_LE(t.Get(), 2.0f);
  }
}

// A sequence re-timed by a time curve that starts slowly, over keys at every
// tenth frame on a wavy path, its tangents set automatically.
class PathLengthTest : public PSRTrackTest {
 protected:
  // The last key falls on the end of the span: 6 keys lie at frames 0 to 50. Key 4 sits at (4, 1,
  // 1), as 4 % 3 and 16 % 5 are both 1.
  Sequence* AddCurvedPath(Track* track, int32_t keys) {
    Sequence* sequence = AddSequence(track, 0, 10 * (keys - 1));
    for (int32_t i = 0; i < keys; ++i) {
      AddKey(track, sequence, 10 * i, Vector(float(i), float(i % 3), float(i * i % 5)));
    }
    // Automatic tangents depend on the neighbouring keys, so they are set once the whole path
    // exists.
    sequence->SetTangents();
    // The middle point holds the path back: after half of the time only a fifth of the length is
    // covered.
    for (const Vector& point : {Vector(0, 0, 0), Vector(0.5f, 0.2f, 0), Vector(1, 1, 0)}) {
      Key* timeKey = AllocKey(track);
      PSRKeyData::Of(timeKey)->value = point;
      // An EXPECT, because gtest's ASSERT macros return without a value and can't be used in a
      // function that returns one.
      EXPECT_EQ(sequence->InsertTimeKey(timeKey), 1);
    }
    sequence->UpdateTimeKeyTangents();
    return sequence;
  }
  // The answer of a copy of the sequence on a track of its own, sampled afresh.
  Time FreshAnswer(Sequence* sequence, const Time& t) {
    Track* track = AddTrack(TRACK_POSITION);
    Sequence* copy = sequence->Clone(nullptr, 1);
    EXPECT_NE(copy, nullptr);
    EXPECT_EQ(track->InsertSequence(copy), 1);
    const int64_t before = PathSamplesTaken();
    const Time answer = MapTimeToPathLength(track, copy, t);
    // The count must grow, or the answer would have come from a kept table and the comparison
    // would prove nothing.
    EXPECT_GT(PathSamplesTaken(), before);
    track->Delete(1);
    return answer;
  }
  // Compares the stored terms and not the quotient: 1/2 and 2/4 would count as different, as would
  // results that differ in the last bit only.
  void ExpectSameBits(const Time& a, const Time& b, const char* what, double frame) {
    EXPECT_EQ(std::bit_cast<uint32_t>(a.GetNumerator()), std::bit_cast<uint32_t>(b.GetNumerator()))
        << what << " at " << frame;
    EXPECT_EQ(std::bit_cast<uint32_t>(a.GetDenominator()), std::bit_cast<uint32_t>(b.GetDenominator()))
        << what << " at " << frame;
  }
};

// Every way a path changes under a kept table: the answer afterwards is the one
// a freshly sampled copy gives, bit for bit, and an unchanged path is not
// sampled again.
TEST_F(PathLengthTest, KeptPathAnswersAsAFreshOneThroughEveryEdit) {
  Track* track = AddTrack(TRACK_POSITION);
  Sequence* sequence = AddCurvedPath(track, 6);
  UndoBuffer* undo = document.GetUndoBuffer();
  // Looks the key up on each call. One of the edits deletes the second key, so a pointer taken
  // once would dangle in the edits after it.
  auto second = [&] { return track->GetFirstSequence()->GetFirstKey()->GetNext(); };
  // The edits run in order and add up, each starting from the path the one before left. The last
  // two need the recorded edit ahead of them, as they undo and redo it.
  struct Edit {
    const char* what;
    std::function<void()> apply;
  } edits[] = {
      {"unchanged", [] {}},
      {"value moved in place", [&] { PSRKeyData::Of(second())->value.y += 2.0f; }},
      {"tangent turned in place", [&] { PSRKeyData::Of(second())->right.z = -3.0f; }},
      {"key time moved", [&] { second()->SetTime(Frames(4)); }},
      {"soft", [&] { track->GetFirstSequence()->SetSoft(1); }},
      {"span widened", [&] { track->GetFirstSequence()->SetEnd(Frames(70)); }},
      {"frame rate", [&] { document.SetFps(30); }},
      {"key added", [&] { AddKey(track, track->GetFirstSequence(), 55, Vector(9, 9, 9)); }},
      {"key deleted", [&] { second()->Delete(1); }},
      {"recorded edit",
       [&] {
         // The undo step is taken before the change, so that it holds the old value.
         ASSERT_EQ(undo->AddUndo(UNDO_KEY_DATA, second()), 1);
         PSRKeyData::Of(second())->value.x = -5.0f;
       }},
      {"undone", [&] { ASSERT_TRUE(undo->Undo()); }},
      {"redone", [&] { ASSERT_TRUE(undo->Redo()); }},
  };
  // Covers times between keys, the original last key at 50, a time beyond it and, at the end, a
  // jump back to 0.
  const double frames[] = {3.0, 17.5, 25.0, 49.0, 50.0, 64.0, 0.0};
  for (const Edit& edit : edits) {
    // Makes sure a table is kept before the edit. Without it, the answers afterwards would be
    // sampled anew in any case and a stale table would go unnoticed.
    for (double frame : frames) MapTimeToPathLength(track, track->GetFirstSequence(), Frames(frame));
    edit.apply();
    // All kept answers first: the fresh copies' tracks move the list counts.
    sequence = track->GetFirstSequence();
    std::vector<Time> kept;
    for (double frame : frames) kept.push_back(MapTimeToPathLength(track, sequence, Frames(frame)));
    for (size_t i = 0; i < kept.size(); ++i) {
      ExpectSameBits(kept[i], FreshAnswer(sequence, Frames(frames[i])), edit.what, frames[i]);
    }
    // The path has not changed since the kept answers were taken, so asking for the same times
    // again must add no sample at all, even after the temporary tracks of FreshAnswer.
    const int64_t before = PathSamplesTaken();
    for (double frame : frames) MapTimeToPathLength(track, sequence, Frames(frame));
    EXPECT_EQ(PathSamplesTaken(), before) << edit.what << ": sampled again unchanged";
  }
}

// A movie of N frames over a path of N keys samples the path once, not once a
// frame, and nothing in a frame makes the keys be compared again: the samples
// and the key lookups' visits double with N.
TEST_F(PathLengthTest, MovieFramesSampleAnUnchangedPathOnce) {
  int64_t samples[2] = {};
  int64_t visits[2] = {};
  for (int32_t round = 0; round < 2; ++round) {
    // 100 keys in the first round and 200 in the second, with 991 and 1991 frames played.
    const int32_t keys = 100 << round;
    Track* track = AddTrack(TRACK_POSITION);
    AddCurvedPath(track, keys);
    const int32_t frames = 10 * (keys - 1);
    const int64_t before = PathSamplesTaken();
    const int64_t checksBefore = PathInputChecks();
    const int64_t visitsBefore = KeyLookupVisits();
    for (int32_t frame = 0; frame <= frames; ++frame) document.SetTime(Frames(frame), 1, 1, 0, 0);
    samples[round] = PathSamplesTaken() - before;
    visits[round] = KeyLookupVisits() - visitsBefore;
    // One comparison of the keys may happen when the path is first met. Any more would mean that
    // playing frames triggers it again.
    EXPECT_LE(PathInputChecks() - checksBefore, 1) << keys << ": frames compared the keys";
    EXPECT_GT(samples[round], 0);
    // At most 21 samples for each key and one more: 2101 for 100 keys. Sampling the path anew in
    // each frame would go far beyond this.
    EXPECT_LE(samples[round], int64_t(keys) * 21 + 1) << keys;
    // Removes the track so that the next round's counts come from its own path alone.
    track->Delete(1);
  }
  // 200 keys make 199 segments, one more than twice the 99 of the first round. The extra 21 allow
  // for that segment.
  EXPECT_LE(samples[1], 2 * samples[0] + 21);
  // The key lookups at the frame's time and at its re-timed time walk on
  // from their own last keys.
  EXPECT_LE(visits[1], 2 * visits[0] + 100);
}

// The sampled length of a Hermite segment against scipy's integral of |H'(s)|.
TEST_F(PSRTrackTest, SampledPathLengthMatchesTheIntegralOfTheCurvesSpeed) {
  Track* position = AddTrack(TRACK_POSITION);
  Sequence* sequence = AddSequence(position, 0, 50);
  Key* a = AddKey(position, sequence, 0, Vector(0, 0, 0));
  Key* b = AddKey(position, sequence, 50, Vector(100, 20, -10));
  // Between two keys only the first one's right tangent and the second one's left tangent shape
  // the curve, so these two are enough.
  PSRKeyData::Of(a)->right = Vector(0, 30, 5);
  PSRKeyData::Of(b)->left = Vector(-10, 20, 0);
  const float sampled = GetPathLength(sequence);
  // The evaluation scales the stored tangents by 4; the incoming one is stored negated.
  const char* script = R"(
try:
    import numpy as np
    from scipy.integrate import quad
except ImportError:
    raise SystemExit(3)
A = np.array([0, 0, 0.]); B = np.array([100, 20, -10.])
RA = np.array([0, 30, 5.]); LB = np.array([-10, 20, 0.])
def speed(s):
    d = (6*s*s - 6*s) * A + (6*s - 6*s*s) * B + 4*(3*s*s - 4*s + 1) * RA - 4*(3*s*s - 2*s) * LB
    return np.linalg.norm(d)
print(quad(speed, 0, 1, limit=200)[0])
)";
  const test::PythonResult result = test::RunPythonScript(script, "");
  ASSERT_TRUE(result.ran) << result.problem;
  // The script prints a single number, the exact length, and the sampled one may differ from it by
  // one per cent.
  const double exact = std::stod(result.output);
  EXPECT_NEAR(sampled, exact, exact * 0.01);
}

}  // namespace psr_tracks_test
}  // namespace
}  // namespace vorlan
