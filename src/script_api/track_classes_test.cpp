/*
 * Drives the track, sequence and key classes from scripts and compares what they print with the
 * expect remarks beside the println calls. Several tests then walk the native lists to confirm
 * that refused calls left nothing behind and that the order is right. Separate tests bound the
 * work done per key, check the class name chosen for a key type, and compare SnapScriptTime with
 * exact fractions computed in Python. The fixture's rate of 25 frames per second underlies the
 * expected times.
 */
#include "script_api/track_classes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "objects/tracks/camera_light_tracks.h"
#include "python_script.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace track_classes_test {

using test::Obj;

// An object at 25 frames per second, as the sequence rules are stated.
class TrackClassesTest : public test::ScriptApiTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since it provides the document used below.
    ScriptApiTest::SetUp();
    // One frame is now 0.04 s, which is where values such as 1.48, 2.04 and 2.48 in the tests come
    // from.
    document->SetFps(25);
    object = Add(OBJECT_SECOND_FFD);
  }

  // Reads the starts in list order without sorting, so a comparison checks the order of the
  // sequences as well as their times.
  std::vector<float> SequenceStarts(Track* track) {
    std::vector<float> starts;
    for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) starts.push_back(s->GetStart().Get());
    return starts;
  }

  // The same for keys; a key left behind or out of place shows up as a different vector.
  std::vector<float> KeyTimes(Sequence* sequence) {
    std::vector<float> times;
    for (Key* k = sequence->GetFirstKey(); k; k = k->GetNext()) times.push_back(k->GetTime().Get());
    return times;
  }

  SceneObject* object = nullptr;
};

// The numbers are spelled out rather than taken from the enum, so a renumbering fails here.
// TRACK_BOOLE is 5224 although its row comes last in the table.
TEST_F(TrackClassesTest, ConstantsNameTheTrackTypes) {
  Expect(R"(
test() {
  println(TRACK_VISIBILITY, " ", TRACK_POSITION, " ", TRACK_SCALE, " ", TRACK_DIRECTION, " ", TRACK_SPLINE); // expect: 5201 5202 5203 5204 5205
  println(TRACK_TANGENTIALSPLINE, " ", TRACK_KINEMATIC, " ", TRACK_ALIGNTOPATH, " ", TRACK_ALIGNTOOBJECT); // expect: 5206 5207 5208 5209
  println(TRACK_TEXTURE, " ", TRACK_CAMERA, " ", TRACK_ENVIROMENT, " ", TRACK_LIGHT, " ", TRACK_MORPH); // expect: 5210 5211 5212 5213 5214
  println(TRACK_EXPLOSION, " ", TRACK_WIND, " ", TRACK_PULSATE, " ", TRACK_VRBRATE, " ", TRACK_MELT); // expect: 5215 5216 5217 5218 5219
  println(TRACK_TAPER, " ", TRACK_TWIST, " ", TRACK_BEND, " ", TRACK_SHATTER); // expect: 5220 5221 5222 5223
  println(TRACK_FORMULA, " ", TRACK_PLUGIN, " ", TRACK_BOOLE);  // expect: 5225 5227 5224
}
)");
}

// New tracks and later sequences go to the end of their lists: the position track made first stays
// first, with the visibility track behind it. Stepping past either end gives nil.
TEST_F(TrackClassesTest, WalkingTracksAndSequences) {
  Expect(R"(
test(o) {
  var a = o->NewTrack(TRACK_POSITION, nil), b = o->NewTrack(TRACK_VISIBILITY, nil);
  println(o->GetFirstTrack()->GetType(), " ", o->GetFirstTrack()->GetNext()->GetType()); // expect: 5202 5201
  println(a->GetPrev(), b->GetNext(), b->GetPrev()->GetType()); // expect: nilnil5202
  var s1 = b->NewSequence(0, 1), s2 = b->NewSequence(3, 4);
  println(getclass(s1), " ", s1->GetType(), " ", b->GetFirstSequence()->GetNext()->GetType()); // expect: [Class-BaseSequence] 5201 5201
  println(s1->GetPrev(), s2->GetNext(), getclass(s2->GetPrev())); // expect: nilnil[Class-BaseSequence]
}
)", {Obj(object)});
}

// 0.999 snaps to 1.0, so the first sequence covers 1 to 2. Ends count as occupied: 2 to 3 and 0 to
// 1 are refused for sharing a single time, and 2.04, one frame later, is the first start that
// fits.
TEST_F(TrackClassesTest, NewSequenceSnapsAndRefusesOverlapsAndBackwardSpans) {
  Expect(R"(
test(o) {
  var t = o->NewTrack(TRACK_VISIBILITY, nil), i = new(SequenceInfo);
  println(i->from, " ", i->to, " ", i->loops, " ", i->soft); // expect: 0.000000 1.000000 0 0
  var s = t->NewSequence(0.999, 2);
  println(s->GetSequenceInfo(i), " ", i->from, " ", i->to, " ", i->loops, " ", i->soft); // expect: 1 1.000000 2.000000 0 0
  println(t->NewSequence(1.5, 3), t->NewSequence(2, 3), t->NewSequence(0, 1)); // expect: nilnilnil
  println(t->NewSequence(6, 5));                             // expect: nil
  println(getclass(t->NewSequence(2.04, 3)));                // expect: [Class-BaseSequence]
}
)", {Obj(object)});
  Track* track = object->GetFirstTrack();
  ASSERT_NE(track, nullptr);
  // Two starts remain, so the four refused calls added nothing to the track.
  EXPECT_EQ(SequenceStarts(track), (std::vector<float>{1.0f, 2.04f}));
}

// s holds a key at 1.2 and has a neighbour starting at 3. Starting at 1.4 or ending at 1.1 would
// cut the key off, ending at 3.5 runs into the neighbour, and ending at 2.5 does so through its 2
// loops. With no loops 2.5 is accepted and reads back as 2.48. The empty sequence has no key to
// lose, so its refusal comes from the backward span alone.
TEST_F(TrackClassesTest, SetSequenceInfoKeepsKeysInsideAndSequencesApart) {
  Expect(R"(
test(o) {
  var t = o->NewTrack(TRACK_VISIBILITY, nil), i = new(SequenceInfo);
  var s = t->NewSequence(1, 2), other = t->NewSequence(3, 4), empty = o->NewTrack(TRACK_VISIBILITY, nil)->NewSequence(0, 1);
  s->NewKey(1.2);
  i->from = 1.4; i->to = 2; i->loops = 3; i->soft = 1;
  println(s->SetSequenceInfo(i));                            // expect: 0
  i->from = 1; i->to = 1.1;
  println(s->SetSequenceInfo(i));                            // expect: 0
  s->GetSequenceInfo(i);
  println(i->from, " ", i->to, " ", i->loops, " ", i->soft); // expect: 1.000000 2.000000 0 0
  i->from = 1; i->to = 3.5; i->loops = 0;
  println(s->SetSequenceInfo(i));                            // expect: 0
  i->to = 2.5; i->loops = 2;
  println(s->SetSequenceInfo(i));                            // expect: 0
  i->loops = -1;
  println(s->SetSequenceInfo(i));                            // expect: 0
  i->loops = 0; i->soft = 7;
  println(s->SetSequenceInfo(i), " ", s->GetSequenceInfo(i), " ", i->to, " ", i->soft); // expect: 1 1 2.480000 1
  i->from = 2; i->to = 1;
  println(empty->SetSequenceInfo(i));                        // expect: 0
  i->from = 50; i->to = 60; i->loops = 4;
  println(empty->SetSequenceInfo(i));                        // expect: 1
  println(other->SetSequenceInfo(i));                        // expect: 1
}
)", {Obj(object)});
  // A sequence moved past its neighbour takes its place in start order.
  Track* track = object->GetFirstTrack();
  ASSERT_NE(track, nullptr);
  // other went from 3 to 50 on the same track. The sequence called empty also took 50 to 60, but
  // lies on another track and does not conflict.
  EXPECT_EQ(SequenceStarts(track), (std::vector<float>{1.0f, 50.0f}));
}

// The visibility sequence answers 1 to both calls, though it has no tangents to set. The position
// sequence gets three keys so that the middle one has a neighbour on both sides; p is refilled
// from that key before its tangents are printed.
TEST_F(TrackClassesTest, TangentsOnlyForPositionScaleAndDirection) {
  Expect(R"(
test(o) {
  var v = o->NewTrack(TRACK_VISIBILITY, nil)->NewSequence(0, 2);
  v->NewKey(0); v->NewKey(1);
  println(v->GetType(), " ", v->SetTangents(1), v->SetTangents(0)); // expect: 5201 11
  var s = o->NewTrack(TRACK_POSITION, nil)->NewSequence(0, 2), p = new(SplinePoint);
  var k0 = s->NewKey(0), k1 = s->NewKey(1), k2 = s->NewKey(2);
  p->p = vector(0, 0, 0); k0->SetSplinePoint(p);
  p->p = vector(10, 0, 0); k1->SetSplinePoint(p);
  p->p = vector(20, 0, 0); k2->SetSplinePoint(p);
  println(s->SetTangents(1), k1->GetSplinePoint(p), " ", p->vr); // expect: 11 [2.500000,0.000000,0.000000]
  println(s->SetTangents(0), k1->GetSplinePoint(p), " ", p->vl, p->vr); // expect: 11 [0.000000,0.000000,0.000000][0.000000,0.000000,0.000000]
}
)", {Obj(object)});
}

// The sequence is killed through a track that does not hold it. The second instance, copy, and the
// key inside go stale along with it, and a repeated kill gives 0. KillTimeKey likewise removes an
// ordinary key.
TEST_F(TrackClassesTest, KilledSequencesAndKeysLeaveStaleInstances) {
  Expect(R"(
test(o) {
  var a = o->NewTrack(TRACK_VISIBILITY, nil), b = o->NewTrack(TRACK_VISIBILITY, nil);
  var s = b->NewSequence(0, 1), k = s->NewKey(0.5), copy = b->GetFirstSequence();
  println(a->KillSequence(s), " ", b->GetFirstSequence(), " ", s->GetType(), copy->GetFirstKey(), k->GetTime()); // expect: 1 nil nilnilnil
  println(a->KillSequence(s));                               // expect: 0
  var t = a->NewSequence(0, 1), k1 = t->NewKey(0.2), k2 = t->NewKey(0.4);
  println(t->KillKey(k1), t->KillTimeKey(k2), t->GetFirstKey(), t->KillKey(k1)); // expect: 11nil0
}
)", {Obj(object)});
}

// The key asked for at 1.5 sits at 1.48. Clones are refused at 2, which is taken, and at 0.5 and
// 3.1, which lie outside 1 to 3, but accepted at the end, 3. Then 1.999 snaps to 2.0 and replaces
// old, whose instance turns nil, while the fresh key starts with visibility 0.
TEST_F(TrackClassesTest, NewKeyReplacesCloneKeyNever) {
  Expect(R"(
test(o) {
  var s = o->NewTrack(TRACK_VISIBILITY, nil)->NewSequence(1, 3);
  var old = s->NewKey(2);
  old->SetVisibility(0.25);
  var first = s->NewKey(1.5);
  println(getclass(first), " ", first->GetTime(), " ", first->GetPrev(), getclass(first->GetNext())); // expect: [Class-VisibilityKey] 1.480000 nil[Class-VisibilityKey]
  println(s->CloneKey(2, first), s->CloneKey(0.5, old), s->CloneKey(3.1, old)); // expect: nilnilnil
  println(old->GetVisibility());                             // expect: 0.250000
  var clone = s->CloneKey(3, old);
  println(clone->GetTime(), " ", clone->GetVisibility(), " ", old->GetNext()->GetTime()); // expect: 3.000000 0.250000 3.000000
  var fresh = s->NewKey(1.999);
  println(old->GetTime(), old->GetVisibility(), " ", fresh->GetTime(), " ", fresh->GetVisibility()); // expect: nilnil 2.000000 0.000000
}
)", {Obj(object)});
  Sequence* sequence = object->GetFirstTrack()->GetFirstSequence();
  // Three keys, not four: the replaced key at 2.0 has left the list.
  EXPECT_EQ(KeyTimes(sequence), (std::vector<float>{1.48f, 2.0f, 3.0f}));
}

// Staying at 1 is allowed, 2 is taken, and 4.1 and -1 lie outside the span. 2.5 becomes 2.48,
// which carries a past b to the place before c; c then moves to 0 and becomes the first key.
TEST_F(TrackClassesTest, SetTimeKeepsTheKeysInTimeOrder) {
  Expect(R"(
test(o) {
  var s = o->NewTrack(TRACK_VISIBILITY, nil)->NewSequence(0, 4);
  var a = s->NewKey(1), b = s->NewKey(2), c = s->NewKey(3);
  println(a->SetTime(1), " ", a->SetTime(2), " ", a->SetTime(4.1), " ", a->SetTime(-1)); // expect: 1 0 0 0
  println(a->SetTime(2.5), " ", s->GetFirstKey()->GetTime(), " ", b->GetNext()->GetTime(), " ", a->GetNext()->GetTime()); // expect: 1 2.000000 2.480000 3.000000
  println(c->SetTime(0), " ", s->GetFirstKey()->GetTime(), " ", c->GetPrev()); // expect: 1 0.000000 nil
}
)", {Obj(object)});
  EXPECT_EQ(KeyTimes(object->GetFirstTrack()->GetFirstSequence()), (std::vector<float>{0.0f, 2.0f, 2.48f}));
}

// A script that makes n keys, moves each a frame later (the last first) and
// clones each into another object's sequence visits a few list nodes and keys
// per key, at n and at 2n.
TEST_F(TrackClassesTest, KeysMadeMovedAndClonedVisitAFewNodesEach) {
  SceneObject* other = Add(OBJECT_SECOND_FFD);
  // Moving from the last key back matters: taken from the first, a key would land on the next
  // frame while its neighbour still held it, SetTime would answer 0 and the script would stop
  // early.
  ASSERT_EQ(Compile(R"(
test(o, other, n) {
  var seq = o->NewTrack(TRACK_POSITION, nil)->NewSequence(0, 100000), i, k, last;
  var copy = other->NewTrack(TRACK_POSITION, nil)->NewSequence(0, 100000);
  for (i = 0; i < n; i++) last = seq->NewKey(float(i) / 25.0);
  for (k = last; k; k = k->GetPrev()) if (!k->SetTime(k->GetTime() + 1.0 / 25.0)) return 0;
  for (k = seq->GetFirstKey(), i = 0; k; k = k->GetNext(), i++) if (!copy->CloneKey(k->GetTime(), k)) return 0;
  println(i);
}
)"),
            1)
      << console.Text();
  auto work = [&](int32_t n) {
    // Both counters are running totals, so the work of one run is the difference between two
    // readings.
    const int64_t before = ListNode::HeadSteps() + KeyLookupVisits();
    // The printed count shows that the loops went through all n keys; a script that gave up early
    // would otherwise look cheap.
    EXPECT_EQ(Call("test", {Obj(object), Obj(other), test::LongArg(n)}), std::to_string(n) + "\n");
    // Read before the tracks are removed, so that clearing up does not count as work.
    const int64_t done = ListNode::HeadSteps() + KeyLookupVisits() - before;
    // Both objects are emptied so that the next run starts without old keys, which would add to
    // its count.
    object->KillAllTracks();
    other->KillAllTracks();
    return done;
  };
  const int64_t once = work(500);
  const int64_t twice = work(1000);
  // Ten steps per key allow 5000. Walking half the list for each key would already take about
  // 125000.
  EXPECT_LE(once, 10 * 500);
  // Twice the keys may cost twice the work plus a small constant; quadratic behaviour would cost
  // four times as much and fail.
  EXPECT_LE(twice, 2 * once + 100);
}

// The first key goes in at the upper limit 1.0, while 1.0001 and -0.1 fall outside. The key at 0
// takes its place before it, and GetFirstKey stays nil because curve keys live in a list of their
// own. The position reads back as the x of p.
TEST_F(TrackClassesTest, TimeKeysMapPositionsZeroToOne) {
  Expect(R"(
test(o) {
  var s = o->NewTrack(TRACK_POSITION, nil)->NewSequence(0, 1), p = new(SplinePoint);
  var k = s->NewTimeKey(1.0);
  println(getclass(k), " ", s->NewTimeKey(1.0001), s->NewTimeKey(-0.1)); // expect: [Class-PSRKey] nilnil
  println(getclass(s->NewTimeKey(0)), " ", s->GetFirstTimeKey()->GetNext() != nil, " ", s->GetFirstKey()); // expect: [Class-PSRKey] 1 nil
  println(k->GetSplinePoint(p), " ", p->p);                 // expect: 1 [1.000000,0.000000,0.000000]
  println(s->KillTimeKey(k), " ", s->GetFirstTimeKey()->GetNext()); // expect: 1 nil
}
)", {Obj(object)});
}

TEST_F(TrackClassesTest, KeyClassesByType) {
  // A static initialiser runs once per process, so repeating the test does not register these
  // tracks twice.
  static const int32_t cameraLight = RegisterCameraLightTracks();
  ASSERT_EQ(cameraLight, 1);
  ASSERT_EQ(Compile("test() {}"), 1);
  // Position, scale and direction share PSRKey; the other rows have a name of their own.
  const struct {
    int32_t track;
    const char* name;
  } rows[] = {
      {TRACK_VISIBILITY, "VisibilityKey"},
      {TRACK_POSITION, "PSRKey"},
      {TRACK_SCALE, "PSRKey"},
      {TRACK_DIRECTION, "PSRKey"},
      {TRACK_SPLINE, "SplineKey"},
      {TRACK_TANGENTIAL_SPLINE, "SplineTangentialKey"},
      {TRACK_KINEMATIC, "KinematicKey"},
      {TRACK_ALIGN_TO_PATH, "AlignToPathKey"},
      {TRACK_ALIGN_TO_OBJECT, "AlignToObjectKey"},
      {TRACK_TEXTURE, "TextureKey"},
      {TRACK_CAMERA, "CameraKey"},
      {TRACK_ENVIROMENT, "EnviromentKey"},
      {TRACK_LIGHT, "LightKey"},
      {TRACK_MORPH, "MorphKey"},
      {TRACK_EXPLOSION, "ExplosionKey"},
      {TRACK_WIND, "WindKey"},
      {TRACK_PULSATE, "PulsateKey"},
      {TRACK_VIBRATE, "VibrateKey"},
      {TRACK_MELT, "MeltKey"},
      {TRACK_TAPER, "TaperKey"},
      {TRACK_TWIST, "TwistKey"},
      {TRACK_BEND, "BendKey"},
      {TRACK_SHATTER, "ShatterKey"},
      {TRACK_BOOLE, "BooleKey"},
      {TRACK_FORMULA, "FormulaKey"},
      {TRACK_PLUGIN, "PluginKey"},
  };
  for (const auto& row : rows) {
    Track* track = AllocTrack(row.track);
    ASSERT_NE(track, nullptr) << row.track;
    // The key is made for its track but not linked into any sequence, so the test must delete it,
    // and does so before the track.
    Key* key = AllocKey(track);
    ASSERT_NE(key, nullptr) << row.track;
    EXPECT_NE(MakeScriptKey(&engine, key), nullptr);
    EXPECT_STREQ(ScriptKeyClassName(&engine, key->GetType()), row.name) << row.track;
    key->Delete(1);
    track->Delete(1);
  }
  // Types without a class of their own, the unused 5426 among them.
  for (int32_t type : {5426, 5428, 0}) EXPECT_STREQ(ScriptKeyClassName(&engine, type), "BaseKey") << type;
}

// An independent reading of the snapping rule in exact fractions.
constexpr const char* kSnapCheck = R"(
import sys
from fractions import Fraction
from math import floor
for line in sys.stdin:
    t, fps, num, den = line.split()
    fps = int(fps)
    shifted = Fraction(float.fromhex(t)) + Fraction(1, 20 * fps)
    ms = floor(shifted * 1000 + Fraction(1, 2))
    snapped = Fraction(floor(Fraction(fps * ms, 1000)), fps)
    got = Fraction(int(float(num)), int(float(den)))
    if snapped != got:
        print(t, fps, snapped, got)
)";

// Needs no document, since the function depends on nothing but its two arguments. As an example of
// the rule, 1.5 at 24 frames per second is shifted to about 1.50208, rounds to 1502 ms, lies in
// frame 36.048 and snaps back to 36/24, which is 1.5.
TEST(SnapScriptTime, AgreesWithExactFractions) {
  std::mt19937 random(137);
  std::uniform_real_distribution<float> seconds(0.0f, 10000.0f);
  std::ostringstream input;
  // Three rates with 1000 times each. A millisecond is not a whole part of a frame at 24 or 30, so
  // the rounding in between gets exercised too.
  for (int32_t fps : {24, 25, 30}) {
    for (int i = 0; i < 1000; ++i) {
      const float t = seconds(random);
      const Time snapped = SnapScriptTime(t, fps);
      char line[128];
      // The %a format writes the time in hexadecimal without loss, so Python starts from the very
      // same value. The result travels as numerator and denominator, since a decimal quotient
      // could hide a small difference.
      std::snprintf(line, sizeof line, "%a %d %.1f %.1f\n", double(t), fps, double(snapped.GetNumerator()),
                    double(snapped.GetDenominator()));
      input << line;
    }
  }
  const test::PythonResult result = test::RunPythonScript(kSnapCheck, input.str());
  // Checked first, because a script that did not run would also leave the output empty.
  ASSERT_TRUE(result.ran) << result.problem;
  // Python prints a line for a mismatch and nothing otherwise, so empty output means that the 3000
  // cases agree.
  EXPECT_EQ(result.output, "");
}

}  // namespace track_classes_test
}  // namespace
}  // namespace vorlan
