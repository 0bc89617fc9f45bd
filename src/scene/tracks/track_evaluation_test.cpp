/*
 * Checks the evaluation chain of a track on small scenes at 25 frames per second: folding
 * repetitions, finding the keys around a time, bending time by the curve and blending the keys.
 * Most cases drive the whole chain through Evaluate on the fixture's visibility track, while
 * vector keys are tested directly on the position track's sequences. Expected values are worked
 * out by hand, except for the Hermite segments, which a Python script computes with scipy. The
 * remaining cases cover copies of tracks and objects, and the answers of the base class.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "python_script.h"
#include "scene/tracks/key.h"
#include "scene/tracks/track.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace track_evaluation_test {

using testing::Frames;
using testing::Seconds;
using testing::TrackFixture;

class TrackEvaluationTest : public TrackFixture {
 protected:
  // Answers -1 when no key governs the time. The tests that use it store values from 0 to 1, so a
  // missing value cannot pass for a real one.
  float VisibilityAt(const Time& t) {
    float value = -1.0f;
    return visibility->Evaluate(t, &value) ? value : -1.0f;
  }
};

// One pass is 11 frames, since the closing frame 10 counts, and two repetitions extend the
// sequence to frame 32. Frame 27 is 17 past the end, which takes two passes off: 27 - 22 = 5.
// Frame 32 folds to the end itself, 10, and frame 33 lies outside the repetitions and stays as it
// is.
TEST_F(TrackEvaluationTest, LoopsFoldIntoTheFirstPass) {
  Sequence* sequence = AddSequence(visibility, 0, 10, 2);
  AddRealKey(sequence, Frames(0), 0.0f);
  AddRealKey(sequence, Frames(10), 1.0f);
  struct Case {
    double frame;
    double folded;
  } cases[] = {{10, 10}, {11, 0}, {21, 10}, {22, 0}, {27, 5}, {32, 10}, {33, 33}};
  for (const Case& c : cases) {
    Time local;
    Track::ToLocalTime(local, Frames(c.frame), 25, visibility);
    EXPECT_TRUE(Time::Equal(local, Frames(c.folded))) << c.frame << " -> " << local.Get() * 25;
  }
  EXPECT_FLOAT_EQ(VisibilityAt(Frames(21)), VisibilityAt(Frames(10)));
  EXPECT_FLOAT_EQ(VisibilityAt(Frames(22)), VisibilityAt(Frames(0)));
  EXPECT_FLOAT_EQ(VisibilityAt(Frames(27)), 0.5f);
}

TEST_F(TrackEvaluationTest, HugeTimesAndLoopCountsFoldInOneStep) {
  Sequence* sequence = AddSequence(visibility, 0, 9, 1 << 30);
  AddRealKey(sequence, Frames(0), 0.0f);
  AddRealKey(sequence, Frames(9), 1.0f);
  // Passes of ten frames: frame 10 n + 3 folds to 3 for any n.
  for (double n : {1.0, 1000.0, 123456.0, 1048575.0}) {
    Time local;
    Track::ToLocalTime(local, Frames(n * 10 + 3), 25, visibility);
    EXPECT_TRUE(Time::Equal(local, Frames(3))) << n;
  }
  // Far beyond what a float counts exactly: 2^33 frames is 2 past a whole pass.
  Time far;
  // With 2^30 repetitions of ten frames the sequence reaches past frame 10.7 billion, so 2^33
  // still lies inside it and must fold.
  Track::ToLocalTime(far, Frames(8589934592.0), 25, visibility);
  EXPECT_TRUE(Time::Equal(far, Frames(2)));
  // A pass of no length (a frame rate that is not positive) folds nothing.
  Time local;
  // At 25 frames per second frame 50 would fold to 0, so getting 50 back shows that the early
  // return was taken.
  Track::ToLocalTime(local, Frames(50), 0, visibility);
  EXPECT_TRUE(Time::Equal(local, Frames(50)));
  Track::ToLocalTime(local, Frames(50), -5, visibility);
  EXPECT_TRUE(Time::Equal(local, Frames(50)));
}

// At frame 30 the nearest keys belong to different sequences. The earlier one wins and the time is
// clamped to its end, so 0.4 holds right up to frame 39 without blending towards 0.8. At frame 0
// there is no earlier key, so the time is clamped forward to the start of the first sequence.
TEST_F(TrackEvaluationTest, TimesOutsideTheKeysHoldTheNearestValue) {
  Sequence* early = AddSequence(visibility, 10, 20);
  AddRealKey(early, Frames(10), 0.2f);
  AddRealKey(early, Frames(20), 0.4f);
  Sequence* late = AddSequence(visibility, 40, 50);
  AddRealKey(late, Frames(40), 0.8f);
  AddRealKey(late, Frames(50), 1.0f);
  struct Case {
    double frame;
    float value;
  } cases[] = {{0, 0.2f}, {10, 0.2f}, {15, 0.3f}, {20, 0.4f}, {30, 0.4f}, {39, 0.4f}, {40, 0.8f}, {45, 0.9f},
               {60, 1.0f}};
  for (const Case& c : cases) EXPECT_NEAR(VisibilityAt(Frames(c.frame)), c.value, 1e-6f) << c.frame;
  // The governing key: the one at or before the time, else the first after it.
  float value;
  EXPECT_EQ(visibility->Evaluate(Frames(0), &value), early->GetFirstKey());
  EXPECT_EQ(visibility->Evaluate(Frames(20), &value), early->GetLastKey());
  EXPECT_EQ(visibility->Evaluate(Frames(44), &value), late->GetFirstKey());
}

TEST_F(TrackEvaluationTest, KeysBeyondTheSearchBoundAreNeverFound) {
  Sequence* sequence = AddSequence(visibility, 0, 50);
  AddRealKey(sequence, Frames(0), 0.1f);
  AddRealKey(sequence, Frames(25), 0.3f);
  // The sequence limits are given in frames, so this one spans 19000 to 21000 seconds and its key
  // at 20000 lies past the 10000 second bound.
  Sequence* far = AddSequence(visibility, 25 * 19000, 25 * 21000);
  AddRealKey(far, Seconds(20000), 0.9f);
  Sequence* next = nullptr;
  Sequence* previous = nullptr;
  Key* nextKey = nullptr;
  Key* previousKey = nullptr;
  Track::FindKeysAround(visibility, Seconds(5000), &next, &previous, &nextKey, &previousKey);
  EXPECT_EQ(nextKey, nullptr);
  EXPECT_EQ(previousKey, sequence->GetFirstKey()->GetNext());
  EXPECT_NEAR(VisibilityAt(Seconds(5000)), 0.3f, 1e-6f);
  // A key exactly at the time is the previous key.
  Track::FindKeysAround(visibility, Frames(25), &next, &previous, &nextKey, &previousKey);
  EXPECT_EQ(previousKey, sequence->GetFirstKey()->GetNext());
}

// A movie evaluates the track at every frame: with a key on every frame the
// lookups walk the keys once in all, forward or back, and a key freed between
// two lookups is never reached through where the last one ended.
TEST_F(TrackEvaluationTest, FrameByFrameLookupsWalkTheKeysOnce) {
  constexpr int32_t frames = 2000;
  Sequence* sequence = AddSequence(visibility, 0, frames);
  for (int32_t f = 0; f < frames; ++f) AddRealKey(sequence, Frames(f), float(f % 7));
  // A sequence after it takes part in every lookup.
  Sequence* late = AddSequence(visibility, frames + 10, frames + 20);
  AddRealKey(late, Frames(frames + 10), 9.0f);
  auto expectFrame = [&](double frame, float value, Key* governing) {
    float out = -1.0f;
    EXPECT_EQ(visibility->Evaluate(Seconds(frame / 25), &out), governing) << frame;
    EXPECT_NEAR(out, value, 1e-5f) << frame;
  };
  for (int32_t pass = 0; pass < 2; ++pass) {
    // The visit counter is cumulative, so each direction is measured from its own starting value.
    const int64_t before = KeyLookupVisits();
    Key* key = pass == 0 ? sequence->GetFirstKey() : sequence->GetLastKey();
    for (int32_t i = 0; i < frames; ++i) {
      const int32_t f = pass == 0 ? i : frames - 1 - i;
      expectFrame(f, float(f % 7), key);
      // After the last round this steps past the end of the keys; the result is not used again.
      key = static_cast<Key*>(pass == 0 ? key->GetNext() : key->GetPrev());
    }
    // The limit is 16000 visits for 2000 frames. A search that started at the first key for every
    // frame would need about two million.
    EXPECT_LE(KeyLookupVisits() - before, 8 * frames) << (pass == 0 ? "forward" : "back");
  }
  // Between frames 2 and 3 the value runs from 2 to 3.
  expectFrame(2.5, 2.5f, sequence->GetFirstKey()->GetNext()->GetNext());
  Key* third = sequence->GetFirstKey()->GetNext()->GetNext();
  third->Delete(1);
  // With the key of frame 2 gone, the blend runs from 1 at frame 1 to 3 at frame 3, and three
  // quarters of the way is again 2.5. The value alone cannot show the change; the governing key
  // does.
  expectFrame(2.5, 2.5f, sequence->GetFirstKey()->GetNext());
  expectFrame(frames + 15, 9.0f, late->GetFirstKey());
}

// The first track has no sequences and the second no object, hence no document. Both leave the
// caller's value untouched at 7, whereas EvaluateVector clears its output before it looks at the
// sequence.
TEST_F(TrackEvaluationTest, NoDocumentOrNoKeysGivesNoValue) {
  float value = 7.0f;
  EXPECT_EQ(visibility->Evaluate(Frames(3), &value), nullptr);
  Track* free = AllocTrack(TRACK_VISIBILITY);
  EXPECT_EQ(free->Evaluate(Frames(3), &value), nullptr);
  Vector out(1, 1, 1);
  EXPECT_FLOAT_EQ(Vector::Length(Track::EvaluateVector(out, free->GetFirstSequence(), Frames(3), 0)), 0.0f);
  free->Delete(1);
  EXPECT_FLOAT_EQ(value, 7.0f);
}

TEST_F(TrackEvaluationTest, SoftSequencesJoinTheirRepetitions) {
  Sequence* sequence = AddSequence(visibility, 0, 19, 1, 1);  // passes of 20 frames
  AddRealKey(sequence, Frames(5), 0.0f);
  AddRealKey(sequence, Frames(15), 1.0f);
  // Before the first key: from the last key one pass earlier (frame -5).
  EXPECT_NEAR(VisibilityAt(Frames(0)), 0.5f, 1e-6f);
  // After the last key: towards the first key one pass later (frame 25).
  EXPECT_NEAR(VisibilityAt(Frames(17)), 0.8f, 1e-6f);
  // In the repetition the same.
  EXPECT_NEAR(VisibilityAt(Frames(37)), 0.8f, 1e-6f);
}

// Two zero tangents select a plain linear blend. The Hermite weights would ease in and out
// instead: at frame 5 they would give x = 1.56 rather than 2.5.
TEST_F(TrackEvaluationTest, ZeroTangentsMoveLinearlyAndTangentsBendTheMotion) {
  Sequence* sequence = AddSequence(position, 0, 100);
  AddVectorKey(sequence, Frames(0), Vector(0, 0, 0));
  AddVectorKey(sequence, Frames(20), Vector(10, -20, 40));
  Vector out;
  for (double frame : {0.0, 5.0, 13.0, 20.0}) {
    Track::EvaluateVector(out, sequence, Frames(frame), 0);
    const float s = float(frame / 20.0);
    EXPECT_NEAR(out.x, 10 * s, 1e-5f);
    EXPECT_NEAR(out.y, -20 * s, 1e-5f);
    EXPECT_NEAR(out.z, 40 * s, 1e-5f);
  }
  Track::EvaluateVector(out, sequence, Frames(5), 1);
  // The keys are 20 frames apart, which is 0.8 seconds, so the slope is 10 / 0.8 = 12.5.
  EXPECT_NEAR(out.x, 10 / 0.8f, 1e-4f);  // units per second
}

// scipy's CubicHermiteSpline on [0, 1] with derivatives 4 RA and -4 LB is the
// segment between two keys at parameter s.
TEST_F(TrackEvaluationTest, HermiteSegmentsAgreeWithScipy) {
  // The fixed seed gives the same segments on every run.
  std::mt19937 random(99);
  std::uniform_real_distribution<float> value(-10.0f, 10.0f);
  std::uniform_int_distribution<int> frame(1, 50);
  std::ostringstream input;
  input.precision(9);
  std::vector<float> ours;
  for (int i = 0; i < 40; ++i) {
    // Starts 1000 frames apart with a length of 100 keep the sequences from overlapping, which
    // insertion would refuse.
    Sequence* sequence = AddSequence(position, 1000.0 * (i + 1), 1000.0 * (i + 1) + 100);
    const double from = 1000.0 * (i + 1);
    const double to = from + frame(random);
    Vector a(value(random), value(random), value(random));
    Vector b(value(random), value(random), value(random));
    Vector ra(value(random), value(random), value(random));
    Vector lb(value(random), value(random), value(random));
    AddVectorKey(sequence, Frames(from), a, Vector(), ra);
    AddVectorKey(sequence, Frames(to), b, lb, Vector());
    // The factor runs from 0 to 1 in steps of a ninth, so both end keys are sampled as well as the
    // inside.
    const double at = from + (to - from) * (i % 10) / 9.0;
    Vector out;
    Track::EvaluateVector(out, sequence, Frames(at), 0);
    Time offset, span;
    const double s = Time::Sub(offset, Frames(at), Frames(from)).Get() / Time::Sub(span, Frames(to), Frames(from)).Get();
    for (int c = 0; c < 3; ++c) {
      // Indexing from x reads y and z too, which relies on the three floats lying next to each
      // other in Vector.
      const float* pa = &a.x;
      const float* pb = &b.x;
      const float* pra = &ra.x;
      const float* plb = &lb.x;
      // Each component is a curve of its own on one line. The results in ours are pushed in the
      // same order, so line i of the script's output belongs to ours[i].
      input << pa[c] << ' ' << pb[c] << ' ' << pra[c] << ' ' << plb[c] << ' ' << s << '\n';
      ours.push_back((&out.x)[c]);
    }
  }
  const char* script = R"(
import sys
try:
    from scipy.interpolate import CubicHermiteSpline
except ImportError:
    sys.exit(3)
for line in sys.stdin:
    a, b, ra, lb, s = map(float, line.split())
    print(repr(float(CubicHermiteSpline([0.0, 1.0], [a, b], [4 * ra, -4 * lb])(s))))
)";
  const test::PythonResult result = test::RunPythonScript(script, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  for (size_t i = 0; i < ours.size(); ++i) {
    double expected = 0;
    ASSERT_TRUE(lines >> expected) << i;
    // The tolerance is absolute near zero and grows with the value: for 10 it is 0.0011.
    EXPECT_NEAR(ours[i], expected, 1e-4 * (1 + std::fabs(expected))) << i;
  }
}

TEST_F(TrackEvaluationTest, TimeCurveReshapesTheLocalTime) {
  Sequence* sequence = AddSequence(visibility, 0, 20);
  AddRealKey(sequence, Frames(0), 0.0f);
  AddRealKey(sequence, Frames(20), 1.0f);
  Time out;
  Sequence::ApplyTimeCurve(out, Frames(5), 25, sequence);
  EXPECT_TRUE(Time::Equal(out, Frames(5)));  // no curve
  AddTimeKey(sequence, 0.0f, 0.0f);
  AddTimeKey(sequence, 1.0f, 1.0f);
  Key* middle = AddTimeKey(sequence, 0.5f, 0.25f);  // slow start
  sequence->UpdateTimeKeyTangents();
  Sequence::ApplyTimeCurve(out, Frames(10), 25, sequence);
  EXPECT_NEAR(out.Get(), 0.8f * 0.25f, 1e-4f);
  EXPECT_NEAR(VisibilityAt(Frames(10)), 0.25f, 1e-4f);
  EXPECT_NE(middle, nullptr);
}

TEST_F(TrackEvaluationTest, VisibilityOfAnObjectComesFromItsFirstVisibilityTrack) {
  EXPECT_FLOAT_EQ(object->GetVisibility(Frames(5)), 1.0f);  // a track without keys
  Sequence* sequence = AddSequence(visibility, 0, 10);
  AddRealKey(sequence, Frames(0), 0.0f);
  AddRealKey(sequence, Frames(10), 0.5f);
  EXPECT_FLOAT_EQ(object->GetVisibility(Frames(4)), 0.2f);
  object->KillAllTracks();
  EXPECT_FLOAT_EQ(object->GetVisibility(Frames(4)), 1.0f);
}

TEST_F(TrackEvaluationTest, CopiesOfTracksAndObjectsCarryTheSequences) {
  Sequence* sequence = AddSequence(visibility, 0, 10, 1);
  AddRealKey(sequence, Frames(0), 0.0f);
  AddRealKey(sequence, Frames(10), 0.5f);
  // The first sequence repeats once and so reaches frame 21, which leaves frame 30 free for this
  // one.
  AddSequence(visibility, 30, 40);
  Track* clone = visibility->Clone(nullptr, 1);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetSequenceCount(), 2);
  EXPECT_EQ(clone->GetFirstSequence()->GetKeyCount(), 2);
  EXPECT_EQ(clone->GetFirstSequence()->GetTrack(), clone);
  EXPECT_TRUE(StampEqual(clone->GetStamp(), visibility->GetStamp()));
  clone->Delete(1);

  SceneObject* copy = object->Clone(0, nullptr, 0);
  ASSERT_NE(copy, nullptr);
  // Evaluation needs the document's frame rate, so the copy has to join the document before its
  // visibility is read.
  document.GetObjectList()->InsertFirst(copy);
  Track* copied = copy->GetFirstTrack()->GetNext();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetType(), TRACK_VISIBILITY);
  EXPECT_EQ(copied->GetSequenceCount(), 2);
  // A pass is 11 frames, so frame 15 folds to 4, and 4 / 10 of 0.5 is 0.2.
  EXPECT_FLOAT_EQ(copy->GetVisibility(Frames(15)), 0.2f);  // second pass, frame 4
  SceneObject* bare = object->Clone(0, nullptr, COPY_NO_TRACKS);
  EXPECT_EQ(bare->GetFirstTrack(), nullptr);
  bare->Delete(1);
}

// The trace must hold three texts in call order: one each from the two type queries and one from
// the null track. The other calls have a neutral default and must leave nothing in it.
TEST(TrackBaseTest, OperationsOfTheBaseAnswerZeroWithADeveloperText) {
  testing::TraceCapture trace;
  Track track;
  EXPECT_EQ(track.GetType(), 0);
  EXPECT_EQ(track.GetKeyType(), 0);
  EXPECT_EQ(track.RunsInPreroll(), 1);
  EXPECT_EQ(track.IsPSRTrack(), 0);
  EXPECT_EQ(track.GetVersion(), 0);
  EXPECT_EQ(Track::HasOverlap(nullptr, Frames(0), Frames(1), nullptr), 0);
  EXPECT_EQ(trace.texts, (std::vector<std::string>{"Wrong track type", "Wrong track type", "Oops"}));
}

}  // namespace track_evaluation_test
}  // namespace
}  // namespace vorlan
