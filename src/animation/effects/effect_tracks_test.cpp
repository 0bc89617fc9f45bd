// What the effect tracks hand their effects: the key in force, the elapsed time,
// the fraction, blended values and the morph names, on cache copies.
#include "animation/effect_tracks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "animation/effects/effect_test_support.h"
#include "platform/math/interpolation.h"

namespace vorlan {
namespace {
namespace effect_tracks_test {

using testing::Frames;
using testing::PointsOf;
using testing::SameBits;

class EffectTrackTest : public testing::EffectTest {};

// Expected values come from the same interpolation routine the program has, so a mismatch points
// to the shapes or the fraction handed over, not to the curve. The arguments are the previous,
// current and next shape.
Vector Cubic(float f, const Vector& u, const Vector& v, const Vector& w) {
  Vector out;
  return InterpolateCubicVector(out, f, u.x, u.y, u.z, v.x, v.y, v.z, w.x, w.y, w.z);
}

// One pass lasts 50 frames, 2 s, so 3 s lies 1 s into the second pass. With the time since the
// start the phase is 3 / 12 of a turn, the full amplitude, and x is 5 + 2 = 7. Time counted from
// the start of the pass would give only 1 / 12 of a turn and a smaller offset.
TEST_F(EffectTrackTest, PulsateInALoopingSequenceGetsTheDocumentTimeSinceTheStart) {
  SceneObject* cube = AddCube("Cube", 1.0f);
  cube->SetPosition(5.0f, 0.0f, 0.0f);
  Track* track = AddEffectTrack<PulsateKey>(cube, TRACK_PULSATE, 50, {0, 50}, [](PulsateKey* key, size_t) {
    key->data.pos_amp = Vector(2.0f, 0.0f, 0.0f);
    key->data.pos_freq = 1.0f / 12.0f;  // a quarter turn at 3 s
    key->data.scal_amp = Vector(1.0f, 1.0f, 1.0f);
  });
  track->GetFirstSequence()->SetLoops(3);
  SetSeconds(3.0);  // within the second pass
  ASSERT_NE(cube->GetCache(), nullptr);
  EXPECT_NEAR(cube->GetCache()->GetPosition().x, 7.0f, 1e-5f);
  EXPECT_EQ(cube->GetPosition().x, 5.0f) << "the object itself never moves";
  // The keys set a scale amplitude but no frequency to go with it, and the scale is expected to
  // stay 1.
  EXPECT_EQ(cube->GetCache()->GetScale().x, 1.0f);
}

TEST_F(EffectTrackTest, WindAfterTheLastKeyGetsTheWholeLengthWithRepetitions) {
  SceneObject* cube = AddCube("Cube", 30.0f);
  Track* track = AddEffectTrack<WindKey>(cube, TRACK_WIND, 25, {0, 25}, [](WindKey*, size_t) {});
  Sequence* sequence = track->GetFirstSequence();
  sequence->SetLoops(2);
  SetSeconds(9.0);
  ASSERT_NE(cube->GetCache(), nullptr);
  const auto animated = PointsOf(cube->GetCache());

  Time end, length;
  Time::Sub(length, sequence->GetTotalEnd(end), sequence->GetStart());
  // A single pass is 1 s long, so a length above 2 s shows that the repetitions are counted in the
  // total end.
  EXPECT_GT(length.Get(), 2.0f);
  // The animated points were copied out above. Dropping the cache here means the points compared
  // below can only come from the direct call.
  cube->FreeCache();
  ApplyWind(&document, cube, length, &static_cast<WindKey*>(sequence->GetFirstKey())->data);
  EXPECT_TRUE(SameBits(animated, PointsOf(cube->GetCache())));
}

// At 1 s, halfway between the keys at 0 s and 2 s, the strength is 0.2 + 0.5 * (0.8 - 0.2) = 0.5,
// so the track must match a direct call with 0.5. The blend may round differently, hence a
// tolerance instead of an exact comparison.
TEST_F(EffectTrackTest, TaperBlendsStrengthBetweenKeys) {
  SceneObject* cube = AddCube("Cube", 1.0f);
  AddEffectTrack<TaperKey>(cube, TRACK_TAPER, 50, {0, 50}, [](TaperKey* key, size_t i) {
    key->data.strength = i == 0 ? 0.2f : 0.8f;
  });
  SetSeconds(1.0);
  const auto animated = PointsOf(cube->GetCache());
  cube->FreeCache();
  ApplyTaper(&document, cube, 0.5f, 0.5f);
  const auto expected = PointsOf(cube->GetCache());
  ASSERT_EQ(animated.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(animated[i].x, expected[i].x, 1e-5f) << i;
    EXPECT_NEAR(animated[i].y, expected[i].y, 1e-5f) << i;
  }
}

TEST_F(EffectTrackTest, FindMorphKeysTakesTheSegmentBeforeTheTime) {
  Track* track = AddTrack(TRACK_MORPH);
  Sequence* sequence = AddSequence(track, 0, 75);
  for (double frame : {0.0, 25.0, 50.0}) AddKeyOf<MorphKey>(track, sequence, frame, [](MorphKey*) {});
  Key* first = sequence->GetFirstKey();
  // The keys lie at 0, 1 and 2 s. A time exactly on a later key still belongs to the segment
  // before it, with fraction 1: 1.0 s gives key 0, not key 1 with fraction 0. Past the last key
  // the last key is found with fraction 0.
  const struct {
    double seconds;
    int32_t segment;  // index of the key found
    float fraction;
  } cases[] = {{0.0, 0, 0.0f}, {0.5, 0, 0.5f}, {1.0, 0, 1.0f}, {1.5, 1, 0.5f}, {2.0, 1, 1.0f}, {2.5, 2, 0.0f}};
  for (const auto& c : cases) {
    Time t;
    t.SetSeconds(c.seconds);
    // Starts outside 0..1, so a call that leaves the fraction unwritten fails.
    float f = -1.0f;
    Key* m = FindMorphKeys(first, t, &f);
    Key* expected = first;
    for (int32_t i = 0; i < c.segment; ++i) expected = expected->GetNext();
    EXPECT_EQ(m, expected) << c.seconds;
    EXPECT_FLOAT_EQ(f, c.fraction) << c.seconds;
  }
  // Without keys the fraction must still be written; starting from 1 makes the reset to 0 visible.
  float f = 1.0f;
  EXPECT_EQ(FindMorphKeys(nullptr, Time(), &f), nullptr);
  EXPECT_EQ(f, 0.0f);
}

TEST_F(EffectTrackTest, MorphTrackBlendsTheShapesTheKeysName) {
  const Vector a(0, 0, 0), b(10, 0, 0), c(10, 20, 0);
  AddMesh("A", {a}, {});
  AddMesh("B", {b}, {});
  AddMesh("C", {c}, {});
  // The morphed object's own point differs from all three shapes, so the expected points can only
  // be reached through the names in the keys.
  SceneObject* morphed = AddMesh("M", {Vector(5, 5, 5)}, {});
  AddEffectTrack<MorphKey>(morphed, TRACK_MORPH, 75, {0, 25, 50}, [](MorphKey* key, size_t i) {
    std::strcpy(key->data.name, i == 0 ? "A" : i == 1 ? "B" : "C");
  });
  // f, previous, current, next: at 0.5 s 0.5 with "", A, B (P = K = A); at
  // 1.5 s 0.5 with A, B, C; after 2 s 0 with B, C, "" (the current shape).
  const struct {
    double seconds;
    Vector expected;
  } cases[] = {{0.5, Cubic(0.5f, a, a, b)}, {1.0, b}, {1.5, Cubic(0.5f, a, b, c)}, {2.5, c}};
  for (const auto& k : cases) {
    SetSeconds(k.seconds);
    ASSERT_NE(morphed->GetCache(), nullptr) << k.seconds;
    const Vector got = morphed->GetCache()->GetPoints()[0];
    EXPECT_NEAR(got.x, k.expected.x, 1e-4f) << k.seconds;
    EXPECT_NEAR(got.y, k.expected.y, 1e-4f) << k.seconds;
    EXPECT_NEAR(got.z, k.expected.z, 1e-4f) << k.seconds;
  }
  EXPECT_EQ(morphed->GetPoints()[0].x, 5.0f);
}

// The loop runs over the numeric range from morph to shatter, so it relies on the effect track
// types being consecutive numbers. These tracks are never inserted into an object, so the test
// deletes each one itself.
TEST_F(EffectTrackTest, OnlyPulsateAndVibrateRunInARestrictedEvaluation) {
  for (int32_t type = TRACK_MORPH; type <= TRACK_SHATTER; ++type) {
    Track* track = AllocTrack(type);
    EXPECT_EQ(track->RunsInRestrictedPass(), type == TRACK_PULSATE || type == TRACK_VIBRATE) << type;
    EXPECT_EQ(track->GetPass(), type == TRACK_PULSATE || type == TRACK_VIBRATE ? 1 : 3) << type;
    track->Delete(1);
  }
  SceneObject* tapered = AddCube("Tapered", 1.0f);
  AddEffectTrack<TaperKey>(tapered, TRACK_TAPER, 50, {0, 50}, [](TaperKey*, size_t) {});
  SceneObject* pulsing = AddCube("Pulsing", 1.0f);
  AddEffectTrack<PulsateKey>(pulsing, TRACK_PULSATE, 50, {0, 50}, [](PulsateKey*, size_t) {});
  // The restricted evaluation comes first, while the tapered cube has no cache yet. The full
  // evaluation at the same time then makes one, which shows that the track was skipped before and
  // not merely without effect.
  SetSeconds(1.0, 1);
  EXPECT_EQ(tapered->GetCache(), nullptr);
  EXPECT_NE(pulsing->GetCache(), nullptr);
  SetSeconds(1.0, 0);
  EXPECT_NE(tapered->GetCache(), nullptr);
}

TEST_F(EffectTrackTest, KeysGiveTheirParameterRecordOrTime) {
  Track* morph = AddTrack(TRACK_MORPH);
  Sequence* sequence = AddSequence(morph, 0, 50);
  MorphKey* key = AddKeyOf<MorphKey>(morph, sequence, 7, [](MorphKey*) {});
  float out[4] = {};
  key->GetValue(out, Time(), nullptr, 0.25f);
  // A morph key answers with its time, as frame 7 at 25 frames per second, and not with the
  // fraction passed in.
  EXPECT_EQ(out[0], 7.0f);
  EXPECT_EQ(out[1], 25.0f);
  TwistKey twist;
  twist.data.twist = 1.5f;
  twist.GetValue(out, Time(), nullptr, 0.25f);
  // A twist key answers with its own parameter, whereas the explosion key below passes on the 0.25
  // it was given.
  EXPECT_EQ(out[0], 1.5f);
  ExplosionKey explosion;
  explosion.GetValue(out, Time(), nullptr, 0.25f);
  EXPECT_EQ(out[0], 0.25f);
  EXPECT_EQ(explosion.Edit(nullptr), 0);
}

}  // namespace effect_tracks_test
}  // namespace
}  // namespace vorlan
