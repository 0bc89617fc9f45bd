/*
 * Puts a formula or Boolean key on a scene object, evaluates a moment of time and checks the
 * object's cache, the animated copy, while the object itself must stay as it was. The formula
 * cases animate one object directly and edit the key's record in place between evaluations. The
 * Boolean cases move the whole document to a frame and read the caches of the operands, or call
 * HandBooleanResultToCaches on trees built by hand. Both fixtures register the polygon types
 * before the base set-up runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "animation/animation_test_support.h"
#include "animation/boole_track.h"
#include "animation/formula_track.h"
#include "geometry/boolean/boolean_state.h"
#include "geometry/boolean/boolean_test_support.h"
#include "geometry/mesh/mesh_utilities.h"
#include "platform/os/text.h"

namespace vorlan::testing {
namespace {
namespace boole_formula_tracks_test {

// The fixture's object is of the polygon type's id: with the polygon types
// registered it can be copied.
class FormulaTrackTest : public AnimationTypesTest {
 protected:
  void SetUp() override {
    RegisterPolygonTestTypes();
    AnimationTypesTest::SetUp();
  }
  // Gives the owner a formula track with one key at frame 0 and returns the record inside that
  // key. Callers change it after the key is inserted, and the next evaluation sees the change. The
  // checks are EXPECT because ASSERT works only in functions that return void.
  FormulaInfo* AddFormula(SceneObject* owner) {
    Track* track = AllocTrack(TRACK_FORMULA);
    owner->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    sequence->SetStart(Frames(0));
    sequence->SetEnd(Frames(1000));
    EXPECT_EQ(track->InsertSequence(sequence), 1);
    auto* key = static_cast<FormulaKey*>(AllocKey(track));
    key->SetTime(Frames(0));
    EXPECT_EQ(sequence->InsertKey(key), 1);
    return &key->data;
  }
  // The cache can be null, so callers assert on it before reading, and they fetch it again after
  // each evaluation instead of keeping an earlier pointer.
  SceneObject* CopyAt(SceneObject* owner, double seconds) {
    Time t;
    t.SetSeconds(seconds);
    document.AnimateObject(owner, t);
    return owner->GetCache();
  }
};

TEST_F(FormulaTrackTest, DefaultsPutTheCopyOnACircleAroundTheObject) {
  AddFormula(object);
  object->SetPosition(100, 0, 0);
  // Times are fractions: the circle is checked at the time they hold, and
  // near the nominal point.
  const struct {
    double seconds;
    // Where the copy lands at the exact seconds, from x + sin(t) * 50 and z + cos(t) * 50 with the
    // object at x 100: at pi / 2 that is 100 + 50 = 150 and 0 + 0 = 0.
    Vector nominal;
  } cases[] = {{0.0, {100, 0, 50}}, {M_PI / 2, {150, 0, 0}}, {M_PI, {100, 0, -50}}};
  for (const auto& c : cases) {
    Time time;
    time.SetSeconds(c.seconds);
    const double t = time.Get();
    SceneObject* copy = CopyAt(object, c.seconds);
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->GetPosition().x, 100 + std::sin(t) * 50, 1e-4) << c.seconds;
    EXPECT_EQ(copy->GetPosition().y, 0.0f);
    EXPECT_NEAR(copy->GetPosition().z, std::cos(t) * 50, 1e-4) << c.seconds;
    // The wider 0.05 allows for the rounding of the time: the copy travels 50 units a second, so a
    // time off by a millisecond moves it by up to 0.05.
    EXPECT_NEAR(copy->GetPosition().x, c.nominal.x, 0.05) << c.seconds;
    EXPECT_NEAR(copy->GetPosition().z, c.nominal.z, 0.05) << c.seconds;
    EXPECT_EQ(object->GetPosition().x, 100.0f);
    EXPECT_EQ(object->GetPosition().z, 0.0f);
  }
}

// Python evaluates the default formulas at the same (float) times.
TEST_F(FormulaTrackTest, DefaultsAgreeWithPythonsMath) {
  AddFormula(object);
  object->SetPosition(12.5f, -3, 7);
  // The fixed seed repeats the same times on each run with the same library. Below 39 seconds they
  // stay inside the sequence, whose 1000 frames last 40 seconds at 25 frames a second.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> seconds(0.0f, 39.0f);
  std::vector<float> times(100);
  std::string list;
  for (float& t : times) {
    Time time;
    time.SetSeconds(seconds(random));
    // Keeps the time as stored, not the number drawn, so that Python and the track start from the
    // same value.
    t = time.Get();
    char text[32];
    // Nine significant digits identify a float; the comma after the last number is legal in a
    // Python list.
    std::snprintf(text, sizeof text, "%.9g,", double(t));
    list += text;
  }
  // The shell takes the script between double quotes, so the script itself uses single ones only.
  const std::string command = "python3 -c \"import math\nfor t in [" + list +
                              "]: print('%.9f %.9f %.9f' % (12.5 + math.sin(t)*50.0, -3, 7 + math.cos(t)*50.0))\"";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  for (float t : times) {
    double x, y, z;
    // Results arrive in the order of the times. A missing interpreter or a script error shows up
    // here as fewer than three numbers.
    ASSERT_EQ(std::fscanf(pipe, "%lf %lf %lf", &x, &y, &z), 3);
    SceneObject* copy = CopyAt(object, t);
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->GetPosition().x, x, 1e-4) << t;
    EXPECT_NEAR(copy->GetPosition().y, y, 1e-4) << t;
    EXPECT_NEAR(copy->GetPosition().z, z, 1e-4) << t;
  }
  // pclose waits for the process and gives its exit status, 0 when the script ran to its end.
  EXPECT_EQ(pclose(pipe), 0);
}

TEST_F(FormulaTrackTest, PointModeSetsTheCopysPointsAtEveryFrameAfresh) {
  SceneObject* cube = MakeCube("Cube", 0, 0, 0, 20.0f);
  document.InsertObject(cube, nullptr, nullptr, 0);
  FormulaInfo* info = AddFormula(cube);
  // Only dest is changed. The formulas then run once for each point, with that point's coordinates
  // as x, y and z.
  info->dest = FORMULA_POINTS;
  StrCopyBounded(info->formula_x, "x", kFormulaLength);
  StrCopyBounded(info->formula_y, "y*2", kFormulaLength);
  StrCopyBounded(info->formula_z, "z", kFormulaLength);
  const std::vector<Vector> own(cube->GetPoints(), cube->GetPoints() + cube->GetPointCount());
  // A point with y 10 must give 20 at all three frames; if a frame began with the previous copy,
  // it would give 20, 40 and 80.
  for (int32_t frame = 0; frame < 3; ++frame) {
    SceneObject* copy = CopyAt(cube, frame / 25.0);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetPointCount(), int32_t(own.size()));
    for (size_t i = 0; i < own.size(); ++i) {
      EXPECT_EQ(copy->GetPoints()[i].y, own[i].y * 2) << frame;
      EXPECT_EQ(copy->GetPoints()[i].x, own[i].x);
      EXPECT_EQ(cube->GetPoints()[i].y, own[i].y) << "the object's own points";
    }
  }
}

// Each case sets one formula set and reads the copy: what it moves, and what a
// failed formula leaves.
TEST_F(FormulaTrackTest, ChannelsNamesAndFailures) {
  FormulaInfo* info = AddFormula(object);
  object->SetPosition(1, 2, 3);
  object->SetScale(1, 1, 1);
  // Starts at one character and grows by two: 127 additions of +0 give 1 + 254 = 255, and the
  // value is still x.
  std::string longSum = "x";
  while (longSum.size() + 2 <= 255) longSum += "+0";
  // The object stays at position 1, 2, 3 and scale 1, 1, 1. So x*2, y*3, z*4 on the scale gives 2,
  // 3, 4, and source 3 gives 0 + 5 = 5 for x with 0 for y and z.
  const struct {
    int32_t source, dest;
    std::string x, y, z;
    Vector position, scale;
  } cases[] = {
      {0, 0, "X + 1", "Y", "z", {2, 2, 3}, {1, 1, 1}},              // upper case names the variable
      {0, 0, "x +* 2", "y", "z", {1, 2, 3}, {1, 1, 1}},             // syntax error: unchanged
      {0, 0, "x", "q + 1", "z", {1, 2, 3}, {1, 1, 1}},              // unknown name
      {0, 0, "1/0", "y", "z", {1, 2, 3}, {1, 1, 1}},                // no number
      {0, 0, longSum, "y", "z", {1, 2, 3}, {1, 1, 1}},              // 255 characters
      {3, 0, "x + 5", "y", "z", {5, 0, 0}, {1, 1, 1}},              // points as variables: zeros
      {1, 1, "x*2", "y*3", "z*4", {1, 2, 3}, {2, 3, 4}},            // scale from scale
      {0, 1, "x", "y", "z", {1, 2, 3}, {1, 2, 3}},                  // scale from position
  };
  ASSERT_EQ(longSum.size(), 255u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    // The cases share one key, so each sets both channels and all three texts; anything left out
    // would carry over from the case before.
    info->source = c.source;
    info->dest = c.dest;
    StrCopyBounded(info->formula_x, c.x.c_str(), kFormulaLength);
    StrCopyBounded(info->formula_y, c.y.c_str(), kFormulaLength);
    StrCopyBounded(info->formula_z, c.z.c_str(), kFormulaLength);
    SceneObject* copy = CopyAt(object, 1.0);
    ASSERT_NE(copy, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
      // Walks x, y and z as three floats in a row, which needs Vector to keep them adjacent and in
      // that order.
      EXPECT_FLOAT_EQ((&copy->GetPosition().x)[i], (&c.position.x)[i]) << i;
      EXPECT_FLOAT_EQ((&copy->GetScale().x)[i], (&c.scale.x)[i]) << i;
    }
  }
  EXPECT_EQ(object->GetPosition().x, 1.0f);
  EXPECT_EQ(object->GetScale().x, 1.0f);

  // Rotation takes radians; a record without terminators is read to its end only.
  info->source = info->dest = FORMULA_ROTATION;
  // The y and z formulas are still those of the last case, plain y and z, so only the first angle
  // changes, from 0 to pi / 2.
  StrCopyBounded(info->formula_x, "x + pi/2", kFormulaLength);
  ASSERT_NE(CopyAt(object, 0), nullptr);
  EXPECT_NEAR(object->GetCache()->GetRotation().x, M_PI / 2, 1e-6);
  // Leaves no zero byte at which a plain string read would stop. The expected 0 is the object's
  // own angle: the text sets nothing, and the pi / 2 of the earlier copy does not stay.
  std::memset(info->formula_x, '1', kFormulaLength);
  ASSERT_NE(CopyAt(object, 0), nullptr);
  EXPECT_EQ(object->GetCache()->GetRotation().x, 0.0f);
}

class BooleTrackTest : public AnimationTypesTest {
 protected:
  void SetUp() override {
    RegisterPolygonTestTypes();
    AnimationTypesTest::SetUp();
    sphere = MakeSphereMesh(16, 120.0f, Vector());
    sphere->SetName("Sphere");
    sphere->SetPosition(100, 50, 0);
    cube = MakeCube("Cube", 0, 0, 0);
    document.InsertObject(cube, nullptr, nullptr, 0);
    document.InsertObject(sphere, nullptr, nullptr, 0);
  }
  // The name of A is not filled in, as the track takes its owner for A. The key is returned so
  // that a test can change it between frames.
  BooleKey* AddBoole(SceneObject* owner, const char* b, int32_t mode) {
    Track* track = AllocTrack(TRACK_BOOLE);
    owner->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    sequence->SetStart(Frames(0));
    sequence->SetEnd(Frames(100));
    EXPECT_EQ(track->InsertSequence(sequence), 1);
    auto* key = static_cast<BooleKey*>(AllocKey(track));
    StrCopyBounded(key->data.object_b, b, kBooleanNameLength);
    key->data.mode = mode;
    key->SetTime(Frames(0));
    EXPECT_EQ(sequence->InsertKey(key), 1);
    return key;
  }
  void SetFrame(double frame) { document.SetTime(Frames(frame), 0, 1, 0, 0); }
  // Measures from triangles in world space, so an object and its cut copy can be compared whatever
  // their point counts.
  static double Volume(SceneObject* o) {
    std::vector<WorldTriangle> triangles;
    CollectWorldTriangles(o, false, &triangles);
    return SignedVolume(triangles);
  }

  SceneObject* sphere = nullptr;
  SceneObject* cube = nullptr;
};

TEST_F(BooleTrackTest, PartsBecomeTheCachesOfBothOperands) {
  AddBoole(sphere, "Cube", BOOLEAN_MINUS);
  const int32_t spherePoints = sphere->GetPointCount();
  // Measured before the first evaluation, as the yardstick for the cut volume.
  const double sphereVolume = Volume(sphere);
  SetFrame(0);
  SceneObject* partA = sphere->GetCache();
  SceneObject* partB = cube->GetCache();
  ASSERT_NE(partA, nullptr);
  ASSERT_NE(partB, nullptr);
  EXPECT_EQ(partA->GetType(), sphere->GetType());
  EXPECT_EQ(partA->GetUp(), nullptr);
  EXPECT_EQ(partA->GetNext(), nullptr);
  // The cube is cut out of the sphere; the cube keeps what lies inside it.
  const double volumeA = Volume(partA);
  EXPECT_LT(volumeA, sphereVolume * 0.95);
  EXPECT_GT(volumeA, sphereVolume * 0.3);
  EXPECT_GT(Volume(partB), 0.0);
  EXPECT_EQ(sphere->GetPointCount(), spherePoints);
  // Later frames start from the objects again, not from the cut copy.
  SetFrame(1);
  ASSERT_NE(sphere->GetCache(), nullptr);
  EXPECT_NEAR(Volume(sphere->GetCache()), volumeA, 1e-3 * sphereVolume);
}

// Nothing is made when B is missing, the operands are not independent, or the
// mode is unknown; the object's cache is the one of an untouched frame.
TEST_F(BooleTrackTest, MissingOrNestedPartnersChangeNothing) {
  SceneObject* child = MakeCube("Inner", 0, 0, 0, 10.0f);
  document.InsertObject(child, sphere, nullptr, 0);
  BooleKey* key = AddBoole(sphere, "", BOOLEAN_MINUS);
  // The owner itself, its child, a name that no object has, and an empty name.
  for (const char* b : {"Sphere", "Inner", "Nothing", ""}) {
    StrCopyBounded(key->data.object_b, b, kBooleanNameLength);
    SetFrame(0);
    EXPECT_EQ(sphere->GetCache(), nullptr) << b;
  }
  // An unterminated name is read to its buffer's end.
  std::memset(key->data.object_b, 'C', kBooleanNameLength);
  SetFrame(0);
  EXPECT_EQ(sphere->GetCache(), nullptr);
  // A damaged mode makes nothing.
  StrCopyBounded(key->data.object_b, "Cube", kBooleanNameLength);
  key->data.mode = 99;
  SetFrame(0);
  EXPECT_EQ(sphere->GetCache(), nullptr);
  // A partner deleted between frames is simply not found.
  key->data.mode = BOOLEAN_MINUS;
  SetFrame(0);
  // With a valid name and mode the same key does work, so the null at the next frame comes from
  // the deletion.
  EXPECT_NE(cube->GetCache(), nullptr);
  // The fixture's cube pointer must not be used after this.
  cube->Delete(1);
  SetFrame(1);
  EXPECT_EQ(sphere->GetCache(), nullptr);
}

TEST_F(BooleTrackTest, PartsOfAnotherTypeAreDiscardedWhileTheirChildrenArePaired) {
  // target: an object of another type with a polygon child; part: a polygon
  // object with a polygon child.
  class OtherObject : public SceneObject {
   public:
    int32_t GetType() override { return 5199; }
  };
  auto* target = new (4713) OtherObject();
  SceneObject* targetChild = MakeCube("TC", 0, 0, 0, 10.0f);
  targetChild->InsertUnder(target);
  SceneObject* container = MakeCube("Result", 0, 0, 0, 10.0f);
  SceneObject* part = MakeCube("Part", 0, 0, 0, 10.0f);
  SceneObject* partChild = MakeCube("PartChild", 0, 0, 0, 10.0f);
  SceneObject* sibling = MakeCube("Sibling", 0, 0, 0, 10.0f);
  part->InsertUnder(container);
  sibling->InsertAfter(part);
  partChild->InsertUnder(part);
  // The types differ, so the part is unlinked and destroyed, but its child first goes to the
  // target's child. The part pointer is dead afterwards.
  HandBooleanResultToCaches(target, part);
  EXPECT_EQ(target->GetCache(), nullptr);
  EXPECT_EQ(targetChild->GetCache(), partChild);
  EXPECT_EQ(partChild->GetUp(), nullptr);
  EXPECT_EQ(container->GetDown(), sibling) << "the part was taken out";
  EXPECT_EQ(sibling->GetPrev(), nullptr);
  // A null on either side returns before anything is unlinked, so the sibling stays in place.
  HandBooleanResultToCaches(nullptr, sibling);
  HandBooleanResultToCaches(target, nullptr);
  EXPECT_EQ(container->GetDown(), sibling);
  // These trees were never put into a document, so the test deletes them itself.
  container->Delete(1);
  target->Delete(1);
}

}  // namespace boole_formula_tracks_test
}  // namespace
}  // namespace vorlan::testing
