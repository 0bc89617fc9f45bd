/*
 * Checks the curve functions on bare sequences, without a window, dialogs or undo. The fixture
 * makes two sequences on one track, so that both the effect on a whole list and an early stop can
 * be seen. Curves are written as (t, s) points, and SetCurve marks each key with its own right
 * tangent. The tests use that mark to tell which keys survived an edit and whether their tangents
 * were recomputed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "animation/animation_test_support.h"
#include "animation/timecontrol/time_control.h"
#include "animation/timecontrol/time_control_commands.h"
#include "scene/tracks/psr_key_data.h"

namespace vorlan {
namespace {
namespace time_control_commands_curves_test {

using Point = std::pair<float, float>;

class TimeCurvesTest : public testing::AnimationTypesTest {
 protected:
  void SetUp() override {
    AnimationTypesTest::SetUp();
    track = AddTrack(TRACK_POSITION);
    first = AddSequence(track, 0, 20);
    second = AddSequence(track, 30, 50);
  }
  // Keys at the points, with right tangents (0.01 i, 0, 0) to tell them apart.
  static void SetCurve(Sequence* sequence, const std::vector<Point>& points) {
    sequence->GetTimeKeyList()->Clear();
    float i = 1.0f;
    for (const Point& p : points) {
      Key* key = NewTimeKey(Vector(p.first, p.second, 0.0f));
      // The first key gets 0.01, the second 0.02, the third 0.03, so a key can be recognised after
      // its neighbours have gone.
      PSRKeyData::Of(key)->right = Vector(0.01f * i++, 0.0f, 0.0f);
      ASSERT_EQ(sequence->InsertTimeKey(key), 1);
    }
  }
  // Copies the values out, so the result stays valid when the curve is changed or cleared.
  static std::vector<Point> Curve(Sequence* sequence) {
    std::vector<Point> points;
    for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) {
      const Vector& v = PSRKeyData::Of(key)->value;
      points.emplace_back(v.x, v.y);
    }
    return points;
  }
  // Gives null for an index past the last key.
  static Key* KeyAt(Sequence* sequence, int32_t index) {
    Key* key = sequence->GetFirstTimeKey();
    while (key && index-- > 0) key = key->GetNext();
    return key;
  }
  Track* track = nullptr;
  Sequence* first = nullptr;
  Sequence* second = nullptr;
};

// Each row is a formula, a key count and the s expected at t. Both curves must come out the same,
// which shows that the walk goes on past the first sequence.
TEST_F(TimeCurvesTest, FormulaBuildsEveryCurveFromEvenT) {
  struct Case {
    const char* formula;
    int32_t count;
    float (*s)(float);
  };
  // The rows cover the limits of s: 2*t at t = 0.75 gives 1.5 and is held at 1, and t-0.5 at t = 0
  // gives -0.5 and is held at 0. In the last row no key is made, so its null function is never
  // called.
  const Case cases[] = {
      {"t*t", 10, [](float t) { return t * t; }},
      {"2*t", 5, [](float t) { return std::fmin(1.0f, 2.0f * t); }},
      {"t-0.5", 3, [](float t) { return std::fmax(0.0f, t - 0.5f); }},
      {"t*/", 4, [](float) { return 0.0f; }},           // cannot be evaluated
      {"SQRT(0-1)", 2, [](float) { return 0.0f; }},     // not a number
      {"t+0.25", 1, [](float) { return 0.25f; }},       // one key, at t = 0
      {"t*t", 0, nullptr},
  };
  for (const Case& c : cases) {
    // Old keys that have to go: one left over would break the count checked below.
    SetCurve(first, {{0.0f, 0.0f}, {0.3f, 0.9f}, {1.0f, 1.0f}});
    ASSERT_EQ(BuildFormulaCurves({first, second}, c.formula, c.count), 1);
    for (Sequence* sequence : {first, second}) {
      const std::vector<Point> curve = Curve(sequence);
      ASSERT_EQ(int32_t(curve.size()), c.count) << c.formula;
      for (int32_t i = 0; i < c.count; ++i) {
        const float t = c.count > 1 ? float(i) / float(c.count - 1) : 0.0f;
        EXPECT_FLOAT_EQ(curve[i].first, t) << c.formula << " key " << i;
        EXPECT_NEAR(curve[i].second, c.s(t), 1e-6) << c.formula << " key " << i;
      }
    }
  }
  // The tangents are the automatic ones.
  ASSERT_EQ(BuildFormulaCurves({first}, "t", 3), 1);
  // The copy has its tangents recomputed and must agree with the built curve. Keys start with zero
  // tangents, so the nonzero check rules out that both were simply left alone.
  Sequence reference;
  first->CopyTimeKeysTo(&reference);
  reference.UpdateTimeKeyTangents();
  EXPECT_FLOAT_EQ(PSRKeyData::Of(KeyAt(first, 1))->right.x, PSRKeyData::Of(KeyAt(&reference, 1))->right.x);
  EXPECT_NE(PSRKeyData::Of(KeyAt(first, 1))->right.x, 0.0f);
}

TEST_F(TimeCurvesTest, LineariseSpreadsTheKeysUntilACurveWithoutSteps) {
  // Uneven t and an s that goes up and down, so no inner key is already where it must end up.
  SetCurve(first, {{0.0f, 0.1f}, {0.1f, 0.7f}, {0.2f, 0.2f}, {0.9f, 0.3f}, {1.0f, 0.9f}});
  SetCurve(second, {{0.0f, 0.5f}, {1.0f, 0.5f}});
  // Set apart from the other keys to show that z survives.
  PSRKeyData::Of(KeyAt(first, 2))->value.z = 0.4f;
  LineariseTimeCurves({first, second});
  const std::vector<Point> even = {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1.0f, 1.0f}};
  EXPECT_EQ(Curve(first), even);
  EXPECT_EQ(Curve(second), (std::vector<Point>{{0.0f, 0.0f}, {1.0f, 1.0f}}));
  EXPECT_EQ(PSRKeyData::Of(KeyAt(first, 2))->value.z, 0.4f);
  for (Key* key = first->GetFirstTimeKey(); key; key = key->GetNext()) {
    const PSRKeyData& data = *PSRKeyData::Of(key);
    // Five keys make 4 steps and 0.5 / 4 is exactly 0.125, so the floats can be compared for
    // equality.
    for (float c : {data.left.x, data.left.y, data.left.z}) EXPECT_EQ(c, -0.125f);
    for (float c : {data.right.x, data.right.y, data.right.z}) EXPECT_EQ(c, 0.125f);
  }

  // A first curve of one key stops the walk: nothing changes anywhere.
  SetCurve(first, {{0.4f, 0.6f}});
  // Two keys that would be moved onto the diagonal if the walk went on to this sequence.
  SetCurve(second, {{0.0f, 0.5f}, {1.0f, 0.5f}});
  LineariseTimeCurves({first, second});
  EXPECT_EQ(Curve(first), (std::vector<Point>{{0.4f, 0.6f}}));
  EXPECT_EQ(Curve(second), (std::vector<Point>{{0.0f, 0.5f}, {1.0f, 0.5f}}));
  // Still the mark SetCurve gave the second key; a linearised curve of two keys would have 0.5
  // here.
  EXPECT_EQ(PSRKeyData::Of(KeyAt(second, 1))->right.x, 0.02f);
}

TEST_F(TimeCurvesTest, DeleteKeepsTheEndsAndTheOtherTangents) {
  SetCurve(first, {{0.0f, 0.0f}, {0.2f, 0.4f}, {0.5f, 0.5f}, {0.7f, 0.6f}, {1.0f, 1.0f}});
  SetCurve(second, {{0.0f, 0.0f}, {0.5f, 0.2f}, {1.0f, 1.0f}});
  // Both ends and two inner keys. Only the inner ones, at 0.2 and 0.7, may go.
  for (int32_t i : {0, 1, 3, 4}) KeyAt(first, i)->SetFlags(TIME_KEY_SELECTED);
  KeyAt(second, 1)->SetFlags(TIME_KEY_SELECTED);
  EXPECT_EQ(CountSelectedTimeKeys({first, second}), 5);
  EXPECT_EQ(FirstSelectedTimeKey(second), KeyAt(second, 1));
  DeleteSelectedTimeKeys({first, second});
  EXPECT_EQ(Curve(first), (std::vector<Point>{{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}}));
  EXPECT_EQ(Curve(second), (std::vector<Point>{{0.0f, 0.0f}, {1.0f, 1.0f}}));
  // The key at 0.5 was the third one made, so 0.03 shows that losing both neighbours did not
  // change its tangent.
  EXPECT_EQ(PSRKeyData::Of(KeyAt(first, 1))->right.x, 0.03f);
  // The two ends of the first curve keep their selection flag along with their place.
  EXPECT_EQ(CountSelectedTimeKeys({first, second}), 2);
  EXPECT_EQ(FirstSelectedTimeKey(first), KeyAt(first, 0));

  ClearTimeCurves({first, second});
  EXPECT_EQ(first->GetTimeKeyCount() + second->GetTimeKeyCount(), 0);
  EXPECT_EQ(FirstSelectedTimeKey(first), nullptr);
}

}  // namespace time_control_commands_curves_test
}  // namespace
}  // namespace vorlan
