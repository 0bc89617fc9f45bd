// Pulsate, vibrate, wind, melt, taper, twist, bend and morph on cache copies.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "animation/effects/effect_test_support.h"
#include "platform/math/interpolation.h"
#include "platform/os/memory.h"
#include "python_script.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "scene/time.h"

namespace vorlan {
namespace {
namespace point_effects_test {

using testing::AllFinite;
using testing::CubePoints;
using testing::PointsOf;
using testing::SameBits;

Time Seconds(double seconds) {
  Time t;
  return t.SetSeconds(seconds);
}

// A tolerance of 0 demands equal components, which the morph tests use for values that must be
// kept. A component that is not a number fails at any tolerance.
void ExpectNear(const Vector& a, const Vector& b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class PointEffectTest : public testing::EffectTest {};

// ---------------------------------------------------------------- pulsate and vibrate

TEST_F(PointEffectTest, PulsateSwingsBetweenCrestAndTroughAndKeepsUnswungValues) {
  SceneObject* cube = AddCube("Cube", 1.0f);
  cube->SetScale(2.0f, 2.0f, 2.0f);
  cube->SetPosition(1.0f, 2.0f, 3.0f);
  PulsateInfo info;  // scal_amp 2
  info.pos_amp = Vector(1.0f, 0.0f, 0.0f);
  // The times give sines of 0, 1 and -1. At the trough an amp of 2 makes the divisor (1 - 2) * -1
  // + 1 = 2, so the scale falls from 2 to 1; an amp of 0 makes the divisor 0 and the scale stays
  // at 2.
  const struct {
    double seconds;
    Vector scal_amp;
    float scale;
    float x;
  } cases[] = {
      {0.0, {2, 2, 2}, 2.0f, 1.0f},   // nothing has elapsed
      {0.25, {2, 2, 2}, 4.0f, 2.0f},  // crest: scale times amp
      {0.75, {2, 2, 2}, 1.0f, 0.0f},  // trough: scale over amp
      {0.25, {1, 1, 1}, 2.0f, 2.0f},  // an amp of 1 keeps the scale
      {0.75, {0, 0, 0}, 2.0f, 0.0f},  // a zero divisor keeps the scale too
  };
  for (const auto& c : cases) {
    // Pulsate reads the values it then overwrites, so each case needs a fresh clone; on a shared
    // one the swings would add up.
    SceneObject* copy = cube->CloneCurrentState();
    info.scal_amp = c.scal_amp;
    EXPECT_EQ(ApplyPulsate(&document, copy, Seconds(c.seconds), &info), 1);
    EXPECT_NEAR(copy->GetScale().y, c.scale, 1e-5f) << c.seconds;
    EXPECT_NEAR(copy->GetPosition().x, c.x, 1e-5f) << c.seconds;
    // The y amplitude is 0, so the position's y must come back exactly and not just closely.
    EXPECT_EQ(copy->GetPosition().y, 2.0f);
    // The clone was not handed to the cube as its cache, so the test deletes it itself.
    copy->Delete(1);
  }
}

TEST_F(PointEffectTest, VibrateShakesOnlyBetweenTheKeys) {
  SceneObject* cube = AddCube("Cube", 1.0f);
  VibrateInfo info;
  info.rot = Vector(0.1f, 0.1f, 0.1f);
  // The shake applies strictly between 0 and 1. Both ends, a negative time and a value that is not
  // a number must all leave the copy alone; the last one fails every comparison and so counts as
  // outside.
  for (float t : {0.0f, 1.0f, -0.5f, NAN}) {
    SceneObject* copy = cube->CloneCurrentState();
    ApplyVibrate(&document, copy, t, &info);
    EXPECT_EQ(copy->GetPosition().x, 0.0f) << t;
    EXPECT_EQ(copy->GetRotation().y, 0.0f) << t;
    copy->Delete(1);
  }
  SceneObject* copy = cube->CloneCurrentState();
  ApplyVibrate(&document, copy, 0.5f, &info);
  // The vibration generator is shared and not seeded by the test, so no exact position can be
  // expected, just that there is a shake and that it stays within the amplitude.
  EXPECT_NE(copy->GetPosition().x, 0.0f);
  EXPECT_LE(std::fabs(copy->GetPosition().x), 10.0f);
  EXPECT_EQ(copy->GetScale().x, 1.0f) << "scal 1 keeps the scale";
  copy->Delete(1);
}

// ---------------------------------------------------------------- wind and melt

TEST_F(PointEffectTest, WindWithoutAmplitudeStillCopiesEveryObject) {
  SceneObject* owner = AddCube("Owner", 10.0f);
  SceneObject* pointless = AddPointless("Pointless", owner);
  SceneObject* below = AddCube("Below", 5.0f, pointless);
  WindInfo info;
  // An amplitude of 0 makes the wave 0, but the points still travel into the owner's frame and
  // back, which is why they are compared with a small tolerance.
  info.amp = 0.0f;
  EXPECT_EQ(ApplyWind(&document, owner, Seconds(1.5), &info), 1);
  // Wind chooses every object, so the one without points gets a cache copy as well, and the visit
  // goes on through it to the cube below.
  for (SceneObject* o : {owner, pointless, below}) EXPECT_NE(o->GetCache(), nullptr) << o->GetName();
  for (size_t i = 0; i < 8; ++i) {
    ExpectNear(PointsOf(below->GetCache())[i], CubePoints(5.0f)[i], 1e-5f, "point");
  }
}

TEST_F(PointEffectTest, WindInFlagModeLeavesTheOwnersYzPlane) {
  // Two points have x = 0 and two lie 30 to either side. The rotation and the offset set next make
  // sure that the still plane is the owner's own and not the world's.
  SceneObject* owner = AddMesh("Owner", {{0, 3, 4}, {0, -20, 7}, {30, 3, 4}, {-30, 3, 4}}, {{0, 1, 2}});
  owner->SetRotation(0.4f, 0.2f, 0.0f);
  owner->SetPosition(5.0f, 6.0f, 7.0f);
  WindInfo info;  // flag set by default
  ApplyWind(&document, owner, Seconds(0.7), &info);
  const auto moved = PointsOf(owner->GetCache());
  ExpectNear(moved[0], Vector(0, 3, 4), 1e-4f, "x = 0");
  ExpectNear(moved[1], Vector(0, -20, 7), 1e-4f, "x = 0");
  // Here a is 0.3, so the wave is no longer cancelled and z has to move, while x must stay as it
  // was.
  EXPECT_GT(std::fabs(moved[2].z - 4.0f), 1e-3f);
  EXPECT_NEAR(moved[2].x, 30.0f, 1e-4f);
}

TEST_F(PointEffectTest, MeltSinksWhatIsAboveTheRadiusAndSpreadsEverything) {
  // With the radius at 10, the heights 0, 10 and 100 put one point below it, one exactly on it,
  // where dy is 0, and one above it.
  SceneObject* owner = AddMesh("Owner", {{1, 0, 2}, {3, 10, -1}, {2, 100, 2}}, {{0, 1, 2}});
  MeltInfo info;
  info.radius = 10.0f;
  info.thickness = 50.0f;
  EXPECT_EQ(ApplyMelt(&document, owner, 0.0f, &info), 1);
  // At t = 0 melt answers 1 without visiting anything, so the owner has no cache yet.
  EXPECT_EQ(owner->GetCache(), nullptr);
  ApplyMelt(&document, owner, 0.5f, &info);
  const auto melted = PointsOf(owner->GetCache());
  // T is 0.5 squared, 0.25, which makes the common widening 1.5. The random factor is 0, so the
  // draws drop out and exact positions can be expected.
  const float spread = 1.0f + 2.0f * 0.25f;  // random 0
  ExpectNear(melted[0], Vector(1 * spread, 0, 2 * spread), 1e-5f, "below the radius");
  ExpectNear(melted[1], Vector(3 * spread, 10, -1 * spread), 1e-5f, "at the radius");
  EXPECT_GT(melted[2].y, 10.0f);
  EXPECT_LT(melted[2].y, 100.0f);
  // Above the radius g / dy is below 1, so the widening exceeds 1.5 and x must pass 3.
  EXPECT_GT(melted[2].x, 2.0f * spread) << "what sinks spreads more";
}

// ---------------------------------------------------------------- taper, twist, bend

TEST_F(PointEffectTest, TaperKeepsTheBottomAndShrinksTheTop) {
  SceneObject* owner = AddCube("Owner", 1.0f);
  ApplyTaper(&document, owner, 0.0f, 0.5f);
  for (size_t i = 0; i < 8; ++i) ExpectNear(PointsOf(owner->GetCache())[i], CubePoints(1.0f)[i], 1e-6f, "0");
  // At strength 1 the factor is 0 at the top for any curvature, since d = 1 gives 0.3 + 0.7 = 1,
  // so the upper corners meet on the axis. At the bottom d = 0 and the factor stays 1.
  ApplyTaper(&document, owner, 1.0f, 0.3f);
  const auto tapered = PointsOf(owner->GetCache());
  // This and the loops like it count on CubePoints listing the four corners at z = -1 before the
  // four at z = 1.
  for (size_t i = 0; i < 4; ++i) ExpectNear(tapered[i], CubePoints(1.0f)[i], 1e-6f, "bottom");
  for (size_t i = 4; i < 8; ++i) ExpectNear(tapered[i], Vector(0, 0, 1), 1e-6f, "top");
}

TEST_F(PointEffectTest, TwistOfAFlatBoxCountsAHalfHeightOfOne) {
  // The mesh is just 0.0004 high, so dividing by its real half height would turn the second point
  // by 500 instead of 0.2. The expected angle holds when the height counts as 1.
  SceneObject* owner = AddMesh("Owner", {{1, 0, 0}, {1, 0, 0.0004f}, {-1, 1, 0}}, {{0, 1, 2}});
  ApplyTwist(&document, owner, 1000.0f);
  const Vector turned = PointsOf(owner->GetCache())[1];
  const float a = 0.5f * 1000.0f * 0.0004f;
  ExpectNear(turned, Vector(std::cos(a), std::sin(a), 0.0004f), 1e-5f, "a = 0.2");
}

TEST_F(PointEffectTest, BendZeroCopiesUnchangedAndNothingBelowTheOriginMoves) {
  SceneObject* owner = AddCube("Owner", 1.0f);
  SceneObject* child = AddCube("Child", 1.0f, owner);
  // In the owner's frame the child's corners now lie at z = 2 and z = 4, at the end of the arc and
  // on the straight part, so a bend has to move them.
  child->SetPosition(0.0f, 0.0f, 3.0f);
  EXPECT_EQ(ApplyBend(&document, owner, 0.0f), 1);
  // Bits are compared, not distances: a bend of 0 must skip each point and not send it through the
  // matrices and back.
  EXPECT_TRUE(SameBits(PointsOf(owner->GetCache()), CubePoints(1.0f)));
  EXPECT_TRUE(SameBits(PointsOf(child->GetCache()), CubePoints(1.0f)));
  ApplyBend(&document, owner, 0.7f);
  const auto bent = PointsOf(owner->GetCache());
  // The lower corners lie below the owner's origin, where the bend does not reach, so they too
  // must stay exact.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(bent[i].z, -1.0f);
  const auto cube = CubePoints(1.0f);
  EXPECT_TRUE(SameBits({bent.begin(), bent.begin() + 4}, {cube.begin(), cube.begin() + 4}));
  EXPECT_FALSE(SameBits(PointsOf(child->GetCache()), CubePoints(1.0f)));
}

TEST_F(PointEffectTest, EffectsWithoutPointsAnswerZero) {
  SceneObject* owner = AddPointless("Owner", nullptr);
  SceneObject* child = AddCube("Child", 1.0f, owner);
  // Taper and twist measure the box over the objects below as well, so the child's points are
  // enough for them. Bend measures the owner by itself and finds nothing.
  EXPECT_EQ(ApplyBend(&document, owner, 0.5f), 0) << "bend asks the owner alone";
  EXPECT_EQ(ApplyTaper(&document, owner, 0.5f, 0.5f), 1);
  EXPECT_EQ(ApplyTwist(&document, owner, 0.5f), 1);
  EXPECT_NE(child->GetCache(), nullptr);
  EXPECT_EQ(owner->GetCache(), nullptr) << "no point tag, no copy";
  // With neither points of its own nor children there is no box to measure, so taper and twist
  // answer 0 too.
  SceneObject* lonely = AddPointless("Lonely", nullptr);
  EXPECT_EQ(ApplyTaper(&document, lonely, 0.5f, 0.5f), 0);
  EXPECT_EQ(ApplyTwist(&document, lonely, 0.5f), 0);
  // Morph gives up here because the current key names no object. A missing previous or next key
  // would not stop it, as the current one stands in for them.
  EXPECT_EQ(ApplyMorph(&document, lonely, 0.5f, "", "Nobody", ""), 0);
  EXPECT_EQ(ApplyMorph(&document, lonely, 0.5f, "", "", ""), 0);
}

// numpy's closed forms for a cube of half size 1 at the origin: twist turns by
// twist/2 per half height; bend winds z in 0..2 onto a circle of radius 1/bend.
constexpr const char* kClosedFormScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)
twist, bend, n = (float(v) for v in sys.stdin.readline().split())
rows = np.array([[float(v) for v in line.split()] for line in sys.stdin if line.strip()])
x, y, z = rows[:int(n)].T
a = 0.5 * twist * z
tw = np.stack([x * np.cos(a) - y * np.sin(a), x * np.sin(a) + y * np.cos(a), z], axis=1)
points = rows[int(n):]
x, y, z = points.T
r = 1.0 / bend
s = np.clip(z, 0.0, 2.0)
phi = bend * s
e = np.maximum(z - 2.0, 0.0)
by = r - (r - y) * np.cos(phi) + e * np.sin(phi)
bz = (r - y) * np.sin(phi) + e * np.cos(phi)
be = np.where(z[:, None] < 0, points, np.stack([x, by, bz], axis=1))
for row in np.concatenate([tw, be]):
    print("%.9f %.9f %.9f" % tuple(row))
)";

TEST_F(PointEffectTest, TwistAndBendAgreeWithNumpysClosedForms) {
  std::vector<Vector> points = CubePoints(1.0f);
  // The extra points lie inside the cube, so the box keeps the half size of 1 that the script
  // assumes, while they add positions off the corners on both sides of z = 0.
  for (float z : {-0.5f, 0.25f, 0.9f}) points.push_back(Vector(0.5f, -0.3f, z));
  SceneObject* twisted = AddMesh("Twisted", points, {{0, 1, 2}});
  SceneObject* bent = AddMesh("Bent", points, {{0, 1, 2}});
  // Bend counts from the owner's origin in half heights: a child carries the
  // stretch up to 3 half heights.
  SceneObject* tip = AddMesh("Tip", {{0.2f, 0.1f, 0.0f}, {0.0f, -0.4f, 1.0f}}, {}, {}, bent);
  // The tip's points lie at z = 0 and z = 1 in its own frame and so at 2 and 3 in the owner's: one
  // where the arc ends, one a full half height along the straight part.
  tip->SetPosition(0.0f, 0.0f, 2.0f);
  const float twist = 0.8f, bend = 0.6f;
  ASSERT_EQ(ApplyTwist(&document, twisted, twist), 1);
  ASSERT_EQ(ApplyBend(&document, bent, bend), 1);
  std::ostringstream input;
  // Nine significant digits carry a float through text without loss, so the script starts from the
  // same values.
  input.precision(9);
  input << twist << " " << bend << " " << points.size() << "\n";
  std::vector<Vector> all = points;
  // The script knows nothing of parents, so the tip's points are written as they stand in the
  // owner's frame.
  all.push_back(Vector(0.2f, 0.1f, 2.0f));
  all.push_back(Vector(0.0f, -0.4f, 3.0f));
  // The twist takes the first block of rows, whose length is in the header line, and the bend
  // takes all that follow. The results come back in that order, twist first, and got is filled to
  // match.
  for (const Vector& p : points) input << p.x << " " << p.y << " " << p.z << "\n";
  for (const Vector& p : all) input << p.x << " " << p.y << " " << p.z << "\n";
  const test::PythonResult result = test::RunPythonScript(kClosedFormScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream out(result.output);
  std::vector<Vector> got = PointsOf(twisted->GetCache());
  const auto bentPoints = PointsOf(bent->GetCache());
  got.insert(got.end(), bentPoints.begin(), bentPoints.end());
  // Cached points are in the tip's own frame. Adding its offset of 2 brings them into the owner's
  // frame, in which the script worked.
  for (const Vector& p : PointsOf(tip->GetCache())) got.push_back(Vector(p.x, p.y, p.z + 2.0f));
  for (size_t i = 0; i < got.size(); ++i) {
    Vector expected;
    out >> expected.x >> expected.y >> expected.z;
    ExpectNear(got[i], expected, 1e-5f, "point " + std::to_string(i));
  }
}

// ---------------------------------------------------------------- morph

class MorphTest : public PointEffectTest {
 protected:
  // The base must be set up first, because the meshes are added to the scene it provides. The
  // morphed object's points differ from those of all its sources, so a kept point can be told from
  // a blended one.
  void SetUp() override {
    PointEffectTest::SetUp();
    current = AddMesh("Current", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}});
    next = AddMesh("Next", {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}}, {{0, 1, 2}});
    shortOne = AddMesh("Short", {{9, 9, 9}}, {});
    morphed = AddMesh("Morphed", {{5, 5, 5}, {6, 6, 6}, {7, 7, 7}}, {{0, 1, 2}});
  }
  // Reads the cache without a check, so a morph must have been applied before.
  Vector At(int32_t i) const { return morphed->GetCache()->GetPoints()[i]; }
  SceneObject* current = nullptr;
  SceneObject* next = nullptr;
  SceneObject* shortOne = nullptr;
  SceneObject* morphed = nullptr;
};

TEST_F(MorphTest, TheEndsOfASegmentShowTheKeysShapes) {
  // Where the next name finds no object, current is used for all three sources, and the blend must
  // give its shape at any f, 0.6 included.
  const struct {
    float f;
    const char* nextName;
    SceneObject* shape;
  } cases[] = {{0.0f, "Next", current}, {1.0f, "Next", next}, {1.0f, "", current}, {0.6f, "Missing", current}};
  for (const auto& c : cases) {
    EXPECT_EQ(ApplyMorph(&document, morphed, c.f, "", "Current", c.nextName), 1);
    for (int32_t i = 0; i < 3; ++i) ExpectNear(At(i), c.shape->GetPoints()[i], 1e-6f, c.nextName);
  }
  // The blend goes into the cache; the object's own points must not change.
  EXPECT_EQ(morphed->GetPoints()[0].x, 5.0f);
}

TEST_F(MorphTest, FewerPointsChangeOnlyTheLeadingOnes) {
  // Short has one point, so the smallest count is 1 and the other two points of the copy keep the
  // object's own values.
  ApplyMorph(&document, morphed, 0.0f, "", "Short", "");
  ExpectNear(At(0), Vector(9, 9, 9), 1e-6f, "common");
  ExpectNear(At(1), Vector(6, 6, 6), 0.0f, "kept");
  ExpectNear(At(2), Vector(7, 7, 7), 0.0f, "kept");
}

TEST_F(MorphTest, KeysNamingTheMorphedObjectUseItsOwnPoints) {
  // The first morph leaves a cache with the shape of Next. If the second read that cache, its
  // first point would be (3, 0, 0) and not (5, 5, 5).
  ApplyMorph(&document, morphed, 1.0f, "", "Morphed", "Next");
  ApplyMorph(&document, morphed, 0.0f, "", "Morphed", "Next");
  ExpectNear(At(0), Vector(5, 5, 5), 1e-6f, "own points, not the earlier cache");
}

TEST_F(MorphTest, ChildrenMorphFromChildrenInTheirParentsFrames) {
  SceneObject* from = AddMesh("ChildOfCurrent", {{0, 0, 0}}, {}, {}, current);
  from->SetPosition(10.0f, 0.0f, 0.0f);
  SceneObject* to = AddMesh("ChildOfNext", {{0, 0, 0}}, {}, {}, next);
  to->SetPosition(0.0f, 20.0f, 0.0f);
  SceneObject* mine = AddMesh("ChildOfMorphed", {{1, 1, 1}}, {}, {}, morphed);
  mine->SetPosition(0.0f, 0.0f, 4.0f);
  ApplyMorph(&document, morphed, 1.0f, "", "Current", "Next");
  // At f = 1 the child's point stands at (0, 20, 0) in the parents' frame. The morphed child
  // itself sits at z = 4, so in its own frame the same place is (0, 20, -4).
  ExpectNear(mine->GetCache()->GetPoints()[0], Vector(0, 20, -4), 1e-5f, "relative to its parent");
  ApplyMorph(&document, morphed, 0.0f, "", "Current", "Next");
  ExpectNear(mine->GetCache()->GetPoints()[0], Vector(10, 0, -4), 1e-5f, "relative to its parent");
}

TEST_F(MorphTest, TangentsBlendOnlyWithinTheShortestTangentTag) {
  // The previous name is empty, so current stands for it too.
  const int32_t lengths[] = {3, 2, 3};
  SceneObject* objects[] = {current, next, morphed};
  for (int32_t i = 0; i < 3; ++i) {
    Tag* tag = objects[i]->MakeTag(TAG_TANGENT, lengths[i], nullptr);
    ASSERT_NE(tag, nullptr);
    auto* tangents = static_cast<Tangent*>(tag->GetData());
    // The x of left and the y of right carry the object's index, so a result tells its source: 0
    // for current, 1 for next, 2 for the morphed object's own value.
    for (int32_t k = 0; k < tag->GetCount(); ++k) tangents[k] = {Vector(float(i), 0, 0), Vector(0, float(i), 0)};
  }
  ApplyMorph(&document, morphed, 1.0f, "", "Current", "Next");
  const auto* blended = static_cast<Tangent*>(morphed->GetCache()->GetTagData(TAG_TANGENT, 0));
  ASSERT_NE(blended, nullptr);
  ExpectNear(blended[0].left, Vector(1, 0, 0), 1e-6f, "next's tangent");
  ExpectNear(blended[1].right, Vector(0, 1, 0), 1e-6f, "next's tangent");
  ExpectNear(blended[2].left, Vector(2, 0, 0), 0.0f, "beyond the short tag: kept");
}

// ---------------------------------------------------------------- bad input

TEST_F(PointEffectTest, HugeAndNotANumberValuesLeaveFiniteObjects) {
  SceneObject* owner = AddCube("Owner", 1.0f);
  SceneObject* child = AddCube("Child", 2.0f, owner);
  for (float v : {NAN, 1e30f, -1e30f, INFINITY}) {
    WindInfo wind{v, v, v, v, v, 1};
    MeltInfo melt{v, v, v};
    PulsateInfo pulsate;
    pulsate.pos_amp = pulsate.scal_amp = pulsate.rot_amp = Vector(v, v, v);
    VibrateInfo vibrate;
    vibrate.pos = vibrate.scal = vibrate.rot = Vector(v, v, v);
    ApplyWind(&document, owner, Seconds(1.0), &wind);
    ApplyMelt(&document, owner, 0.5f, &melt);
    ApplyTaper(&document, owner, v, v);
    ApplyTwist(&document, owner, v);
    ApplyBend(&document, owner, v);
    // Child has no children, so this morph stops at the owner. The child's cache checked below
    // comes from one of the earlier effects.
    ApplyMorph(&document, owner, v, "Child", "Owner", "Child");
    EXPECT_TRUE(AllFinite(PointsOf(owner->GetCache()))) << v;
    EXPECT_TRUE(AllFinite(PointsOf(child->GetCache()))) << v;
    SceneObject* copy = owner->CloneCurrentState();
    ApplyPulsate(&document, copy, Seconds(0.6), &pulsate);
    ApplyVibrate(&document, copy, 0.5f, &vibrate);
    EXPECT_TRUE(AllFinite({copy->GetPosition(), copy->GetScale(), copy->GetRotation()})) << v;
    copy->Delete(1);
  }
}

TEST_F(PointEffectTest, FailedCopiesLeaveObjectsAsTheyWere) {
  SceneObject* owner = AddCube("Owner", 1.0f);
  SceneObject* child = AddCube("Child", 2.0f, owner);
  // Other is the morph's current key; without it ApplyMorph would return before making a copy and
  // its failure path would not run.
  AddMesh("Other", CubePoints(3.0f), {}, testing::CubeFaces());
  const WindInfo wind;
  const MeltInfo melt;
  const ExplosionInfo explosion;
  const ShatterInfo shatter;
  for (int32_t n = 1; n < 40; ++n) {
    // Each round moves the failure to a later allocation, so that it strikes at different places
    // along the chain of effects. The countdown is set back to 0 before the results are checked.
    SetAllocFailureCountdown(n);
    ApplyWind(&document, owner, Seconds(1.0), &wind);
    ApplyMelt(&document, owner, 0.5f, &melt);
    ApplyTaper(&document, owner, 0.5f, 0.5f);
    ApplyTwist(&document, owner, 0.5f);
    ApplyBend(&document, owner, 0.5f);
    ApplyMorph(&document, owner, 0.5f, "", "Other", "");
    ApplyExplosion(&document, owner, 0.5f, &explosion);
    ApplyShatter(&document, owner, 0.5f, &shatter);
    SetAllocFailureCountdown(0);
    EXPECT_TRUE(SameBits(PointsOf(owner), CubePoints(1.0f))) << n;
    EXPECT_TRUE(SameBits(PointsOf(child), CubePoints(2.0f))) << n;
    for (SceneObject* o : {owner, child}) {
      // A failed copy may leave an object with no cache, which is allowed. A cache that does exist
      // must hold finite points.
      if (o->GetCache()) {
        EXPECT_TRUE(AllFinite(PointsOf(o->GetCache()))) << n;
      }
    }
  }
}

}  // namespace point_effects_test
}  // namespace
}  // namespace vorlan
