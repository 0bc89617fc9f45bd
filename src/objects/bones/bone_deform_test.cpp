/*
 * Runs bone deformation and bone fixing on small scenes built in memory. The first fixture holds a
 * document with one owner object; its Deform helper updates the bones' matrices, gathers the bones
 * below the owner and returns moved points, which a test compares with the ones it passed in. A
 * bone takes part once it is fixed, so tests fix first and move afterwards, and the difference
 * between the two poses is what the points show. The second fixture adds an unfixed skeleton and a
 * counted prompt answer for the command that can fix a whole subtree.
 */
#include "objects/bones/bone_deform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "objects/bones/bone_object.h"
#include "objects/bones/fix_bones.h"
#include "objects/object_test_support.h"
#include "platform/math/rotation.h"
#include "platform/os/prompt.h"
#include "scene/deformer_list.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace bone_deform_test {

// A document with one owner object (whose points are deformed) and helpers to
// hang bones below it, fix them and deform a point set.
class BoneDeformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    owner = AllocObject(OBJECT_FLOOR);
    ASSERT_NE(owner, nullptr);
    document.InsertObject(owner, nullptr, nullptr, 0);
  }

  // Appends behind the last sibling, so children keep the order in which a test adds them. The
  // distance function test depends on this, since it tells the first bone from the second.
  static void AddChild(SceneObject* parent, SceneObject* child) {
    SceneObject* last = parent->GetDown();
    while (last && last->GetNext()) last = last->GetNext();
    if (last) {
      child->InsertAfter(last);
    } else {
      child->InsertUnder(parent);
    }
  }

  // The bone comes back unfixed, with a position relative to its parent. Its length is set here,
  // before a test calls FixBone, because fixing takes the present length over into len_fix.
  BoneObject* AddBone(SceneObject* parent, const Vector& position, float length = 200.0f) {
    auto* bone = static_cast<BoneObject*>(AllocObject(OBJECT_BONE));
    EXPECT_NE(bone, nullptr);
    bone->info.bonelen = length;
    bone->SetPosition(position.x, position.y, position.z);
    AddChild(parent, bone);
    return bone;
  }

  // Takes the points by value, so the caller keeps the originals to compare with. The matrix
  // update has to come before the bones are used, or they would deform by the pose of an earlier
  // call.
  std::vector<Vector> Deform(std::vector<Vector> points) {
    UpdateDocumentBones(&document);
    DeformerList list;
    EXPECT_EQ(list.Init(nullptr), 1);
    list.CollectBones(owner);
    Matrix global, inverse;
    // The points are in the owner's space, so the deformation needs the way back from world space,
    // the inverse of the owner's global matrix.
    owner->GetGlobalMatrix(global);
    MatrixInvert(inverse, global);
    DeformPointsByBones(&list, points.data(), int32_t(points.size()), inverse, nullptr);
    return points;
  }

  static std::vector<Vector> Cloud(int32_t count, float extent) {
    // The fixed seed gives the same points on every call with the same arguments. z is shifted by
    // the extent: for 300, x and y spread over -300 to 300 and z over 0 to 600.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-extent, extent);
    std::vector<Vector> points(static_cast<size_t>(count));
    for (Vector& p : points) p = Vector(spread(random), spread(random), spread(random) + extent);
    return points;
  }

  using Edit = void (*)(BoneInfo&);

  // The points as one bone deforms them that was fixed at the owner's origin,
  // had its record edited and was then moved by (3, 0, 0) and turned by 0.3.
  std::vector<Vector> DeformByMovedBone(const std::vector<Vector>& points, Edit edit) {
    BoneObject* bone = AddBone(owner, Vector());
    FixBone(bone);
    // The edit comes after FixBone, so the fixed values remain those of an unspoiled record: a
    // bonelen edited to 0 still meets a len_fix of 200.
    edit(bone->info);
    bone->SetPosition(3.0f, 0.0f, 0.0f);
    bone->SetRotation(0.3f, 0.0f, 0.0f);
    const std::vector<Vector> after = Deform(points);
    // Takes the bone out of the scene again, so that the next call deforms by its own bone alone
    // and two calls can be compared.
    bone->Delete(1);
    return after;
  }

  // The length of the longest single move, or 0 for empty input; points without a partner in the
  // other list are ignored.
  static float LargestMove(const std::vector<Vector>& before, const std::vector<Vector>& after) {
    float largest = 0.0f;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
      const Vector d(after[i].x - before[i].x, after[i].y - before[i].y, after[i].z - before[i].z);
      largest = std::max(largest, Vector::Length(d));
    }
    return largest;
  }

  // A zero d means the points must stay where they are. A NaN coordinate fails the comparison at
  // any tolerance, and a differing count ends this helper before a missing element is read.
  static void ExpectMovedBy(const std::vector<Vector>& before, const std::vector<Vector>& after, const Vector& d,
                            float tolerance) {
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_NEAR(after[i].x - before[i].x, d.x, tolerance) << i;
      EXPECT_NEAR(after[i].y - before[i].y, d.y, tolerance) << i;
      EXPECT_NEAR(after[i].z - before[i].z, d.z, tolerance) << i;
    }
  }

  Document document;
  SceneObject* owner = nullptr;
};

TEST_F(BoneDeformTest, AFullyWeightedBoneCarriesEveryPointByItsMoveInTheOwnersSpace) {
  // The owner is placed and turned, so the move must come out in its own space.
  owner->SetPosition(50.0f, -20.0f, 5.0f);
  owner->SetRotation(0.3f, 0.2f, 0.1f);
  BoneObject* bone = AddBone(owner, Vector());
  FixBone(bone);
  // The position is relative to the owner, so in the points' space the move is (10, 0, 0) however
  // the owner is turned. limit_range is 0 by default, so points far from the bone are carried as
  // well.
  bone->SetPosition(10.0f, 0.0f, 0.0f);
  const std::vector<Vector> points = Cloud(1000, 300.0f);
  ExpectMovedBy(points, Deform(points), Vector(10.0f, 0.0f, 0.0f), 1e-2f);
}

TEST_F(BoneDeformTest, SiblingsShareAPointByDistanceAndAStillBoneHoldsItsOwn) {
  BoneObject* moved = AddBone(owner, Vector(-50.0f, 0.0f, 0.0f));
  BoneObject* still = AddBone(owner, Vector(50.0f, 0.0f, 0.0f));
  FixBone(moved);
  FixBone(still);
  const Vector d(4.0f, 6.0f, -2.0f);
  // Adds d to the rest position (-50, 0, 0), which makes d the bone's whole move since it was
  // fixed.
  moved->SetPosition(-50.0f + d.x, d.y, d.z);
  const std::vector<Vector> points = {Vector(0.0f, 0.0f, 100.0f), Vector(0.0f, 30.0f, 20.0f),  // equidistant
                                      Vector(50.0f, 0.0f, 20.0f), Vector(50.0f, 0.0f, 180.0f),  // on the still one
                                      Vector(-50.0f, 0.0f, 60.0f)};                            // on the moved one
  const std::vector<Vector> after = Deform(points);
  // Both points are equally far from the two segments, the second about 58.3 from each, so each
  // bone has half the say. The moved one brings (4, 6, -2) and the still one nothing, which leaves
  // (2, 3, -1).
  for (int32_t i : {0, 1}) {
    EXPECT_NEAR(after[i].x - points[i].x, d.x / 2, 1e-3f);
    EXPECT_NEAR(after[i].y - points[i].y, d.y / 2, 1e-3f);
    EXPECT_NEAR(after[i].z - points[i].z, d.z / 2, 1e-3f);
  }
  // These lie on the still bone's own segment, at distance 0, where its weight outdoes that of the
  // bone 100 away.
  for (int32_t i : {2, 3}) {
    EXPECT_NEAR(after[i].x, points[i].x, 1e-3f);
    EXPECT_NEAR(after[i].y, points[i].y, 1e-3f);
    EXPECT_NEAR(after[i].z, points[i].z, 1e-3f);
  }
  EXPECT_NEAR(after[4].x - points[4].x, d.x, 1e-3f);
  EXPECT_NEAR(after[4].y - points[4].y, d.y, 1e-3f);
}

TEST_F(BoneDeformTest, LimitRadiusGatesTheBonesReach) {
  BoneObject* bone = AddBone(owner, Vector());
  // With the limit on, the distance to the segment from z 0 to 200 decides. The four points below
  // are 60, 51, 5 and 5 away, against an inner radius of 10 and an outer one of 50.
  bone->info.limit_range = 1;
  bone->info.min = 10.0f;
  bone->info.max = 50.0f;
  FixBone(bone);
  bone->SetPosition(10.0f, 0.0f, 0.0f);
  // Beyond the outer radius, beyond it off the end, within the inner radius.
  const std::vector<Vector> points = {Vector(60.0f, 0.0f, 100.0f), Vector(0.0f, 0.0f, 251.0f),
                                      Vector(5.0f, 0.0f, 100.0f), Vector(0.0f, -3.0f, -4.0f)};
  const std::vector<Vector> after = Deform(points);
  EXPECT_FLOAT_EQ(after[0].x, points[0].x);
  EXPECT_FLOAT_EQ(after[1].x, points[1].x);
  EXPECT_NEAR(after[2].x - points[2].x, 10.0f, 1e-4f);
  EXPECT_NEAR(after[3].x - points[3].x, 10.0f, 1e-4f);
}

TEST_F(BoneDeformTest, PointsOfAChildFollowTheirTurningParent) {
  BoneObject* parent = AddBone(owner, Vector(), 100.0f);
  BoneObject* child = AddBone(parent, Vector(0.0f, 0.0f, 100.0f), 100.0f);
  FixBone(parent);
  FixBone(child);
  // Only the parent turns. The child keeps its local pose, so its move must reach it through the
  // parent's matrix in the update.
  parent->SetRotation(1.2f, 0.0f, 0.0f);
  // On the child's segment, and beside it.
  const std::vector<Vector> points = {Vector(0.0f, 0.0f, 150.0f), Vector(0.0f, 0.0f, 199.0f)};
  const std::vector<Vector> after = Deform(points);
  Matrix turn;
  // The parent's base lies at the owner's origin, so turning the points directly by the same
  // angles gives the expected places.
  HpbToMatrix(turn, 1.2f, 0.0f, 0.0f);
  for (size_t i = 0; i < points.size(); ++i) {
    Vector expected;
    MatrixMulVector(expected, turn, points[i]);
    EXPECT_NEAR(after[i].x, expected.x, 1e-2f) << i;
    EXPECT_NEAR(after[i].y, expected.y, 1e-2f) << i;
    EXPECT_NEAR(after[i].z, expected.z, 1e-2f) << i;
  }
}

TEST_F(BoneDeformTest, TheFirstBonesDistanceFunctionGovernsAll) {
  BoneObject* first = AddBone(owner, Vector(-50.0f, 0.0f, 0.0f));
  // Not the mirror image of the first bone, because points halfway between the two would be shared
  // equally under any distance function. The first test point is about 51 from one bone and 80.6
  // from the other.
  BoneObject* second = AddBone(owner, Vector(80.0f, 0.0f, 0.0f));
  FixBone(first);
  FixBone(second);
  first->SetPosition(-40.0f, 0.0f, 0.0f);
  const std::vector<Vector> points = {Vector(0.0f, 10.0f, 100.0f), Vector(30.0f, 0.0f, -20.0f)};
  const std::vector<Vector> base = Deform(points);
  // The edits add up: by the last run both records ask for R10, but the points are to change only
  // once the first one does.
  second->info.function = BONE_FUNCTION_R10;
  const std::vector<Vector> secondChanged = Deform(points);
  first->info.function = BONE_FUNCTION_R10;
  const std::vector<Vector> firstChanged = Deform(points);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_FLOAT_EQ(secondChanged[i].x, base[i].x);
    EXPECT_GT(std::fabs(firstChanged[i].x - base[i].x), 0.01f);
  }
}

// A bone turned by a half turn has no axis to turn about.
TEST_F(BoneDeformTest, AHalfTurnMovesNothing) {
  BoneObject* bone = AddBone(owner, Vector());
  FixBone(bone);
  bone->SetRotation(3.14159265358979f, 0.0f, 0.0f);
  const std::vector<Vector> points = Cloud(50, 100.0f);
  const std::vector<Vector> after = Deform(points);
  // The matrix update inside Deform writes angle into the scene's own record, so it can be read
  // here after the deformation has worked on its copies.
  EXPECT_EQ(bone->info.angle, 0.0f);
  ExpectMovedBy(points, after, Vector(), 1e-5f);
}

TEST_F(BoneDeformTest, ZeroStrengthsLeavePointsUnchangedAndNeverNaN) {
  BoneObject* a = AddBone(owner, Vector());
  BoneObject* b = AddBone(owner, Vector(60.0f, 0.0f, 0.0f));
  for (BoneObject* bone : {a, b}) {
    // Two bones without strength leave a total weight of 0 to divide by. The tolerance of 0 below
    // demands that the points come back exactly, not merely close.
    bone->info.strength = 0.0f;
    FixBone(bone);
  }
  a->SetPosition(10.0f, 5.0f, 0.0f);
  const std::vector<Vector> points = {Vector(30.0f, 7.0f, 40.0f), Vector(-100.0f, 0.0f, 0.0f)};
  const std::vector<Vector> after = Deform(points);
  ExpectMovedBy(points, after, Vector(), 0.0f);
}

TEST_F(BoneDeformTest, DeformingLeavesTheScenesBonesUntouched) {
  BoneObject* parent = AddBone(owner, Vector());
  BoneObject* child = AddBone(parent, Vector(0.0f, 0.0f, 200.0f));
  parent->info.limit_range = 1;
  FixBone(parent);
  FixBone(child);
  parent->SetRotation(0.4f, 0.1f, 0.0f);
  child->SetScale(1.5f, 1.0f, 1.0f);
  // The update writes derived fields into the scene's records, so it has to run before the
  // snapshot; after that the bytes must not change.
  UpdateDocumentBones(&document);
  std::vector<unsigned char> before[2];
  BoneObject* bones[2] = {parent, child};
  for (int32_t i = 0; i < 2; ++i) {
    before[i].resize(sizeof(BoneInfo));
    // Takes the whole record, derived fields included, so that scratch values of the deformation
    // written into the scene would show as well.
    std::memcpy(before[i].data(), &bones[i]->info, sizeof(BoneInfo));
  }
  DeformerList list;
  ASSERT_EQ(list.Init(nullptr), 1);
  list.CollectBones(owner);
  std::vector<Vector> points = Cloud(100, 200.0f);
  DeformPointsByBones(&list, points.data(), int32_t(points.size()), Matrix(), nullptr);
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(std::memcmp(before[i].data(), &bones[i]->info, sizeof(BoneInfo)), 0);
  // The link must still lead to the scene's parent record and not to a working copy that is gone
  // after the call.
  EXPECT_EQ(child->info.parent, &parent->info);
}

// Records no file should hold still deform, to finite points: a record whose
// reach or strength is not a number moves nothing, any other moves the points as the sound
// record it amounts to. A lone bone carries every point whatever its weight.
TEST_F(BoneDeformTest, BrokenRecordsDeformAsTheSoundRecordTheyAmountTo) {
  const Edit asFixed = [](BoneInfo&) {};
  struct Case {
    const char* what;
    Edit spoil;
    Edit sound;  // null: nothing moves
  };
  // Each entry pairs a spoiled record with the sound one it must match. In the scaled case, 3e38
  // times a length of 200 is past the float limit of about 3.4e38 and becomes infinite, although
  // the stored strength is finite.
  const Case cases[] = {
      {"nan", [](BoneInfo& i) { i.max = std::nanf(""); i.limit_range = 1; }, nullptr},
      {"length 0", [](BoneInfo& i) { i.bonelen = 0.0f; }, asFixed},
      {"min above max", [](BoneInfo& i) { i.min = 80.0f; i.max = 5.0f; i.limit_range = 1; },
       [](BoneInfo& i) { i.min = 5.0f; i.max = 80.0f; i.limit_range = 1; }},
      {"function out of range", [](BoneInfo& i) { i.function = 99; }, asFixed},
      // An infinite weight over an infinite total once made every point NaN.
      {"strength infinite", [](BoneInfo& i) { i.strength = INFINITY; }, asFixed},
      {"strength minus infinite", [](BoneInfo& i) { i.strength = -INFINITY; }, asFixed},
      {"strength past the float range once scaled by the length",
       [](BoneInfo& i) { i.strength = 3e38f; i.scale_strength = 1; }, asFixed},
      {"strength not a number", [](BoneInfo& i) { i.strength = std::nanf(""); }, nullptr},
  };
  const std::vector<Vector> points = Cloud(20, 100.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Vector> broken = DeformByMovedBone(points, c.spoil);
    for (const Vector& p : broken) {
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    // Without a sound edit the points themselves are the expectation, so the spoiled bone must
    // move nothing.
    const std::vector<Vector> expected = c.sound ? DeformByMovedBone(points, c.sound) : points;
    if (c.sound) {
      // If the sound record moved nothing, a match with it would prove nothing about the spoiled
      // one.
      EXPECT_GT(LargestMove(points, expected), 1.0f) << "the sound record moves the points";
    }
    ExpectMovedBy(expected, broken, Vector(), 1e-4f);
  }
  // A fixed scale of 0 gives the ratio 0.
  BoneObject* flat = AddBone(owner, Vector());
  // Fixing stores the present scale in scal_fix, so the zero has to be put in afterwards.
  FixBone(flat);
  flat->info.scal_fix = Vector(0.0f, 1.0f, 1.0f);
  UpdateDocumentBones(&document);
  EXPECT_EQ(flat->info.scaleChange.x, 0.0f);
  // A ratio of 0 differs from 1, so it still counts as a change of scale.
  EXPECT_EQ(flat->info.scaled, 1);
}

// --- Fix Bones ---

struct PromptCounter {
  int32_t asked = 0;
  int32_t answer = ANSWER_YES;
  // Static, because the answerer is a plain function with a user pointer; the fixture passes its
  // counter through that pointer.
  static int32_t Answer(const PromptRequest&, void* user) {
    auto* self = static_cast<PromptCounter*>(user);
    ++self->asked;
    return self->answer;
  }
};

// Adds three bones, none of them fixed yet: tip below root, and hidden below a floor object, so
// that a walk has to pass through an object that is no bone to reach it.
class FixBonesTest : public BoneDeformTest {
 protected:
  void SetUp() override {
    BoneDeformTest::SetUp();
    // Questions go to the counter, which says yes unless a test changes the answer, so no dialog
    // has to be answered by hand.
    SetPromptAnswerer(&PromptCounter::Answer, &prompts);
    // A skeleton below the owner, partly below a null object (a floor here).
    root = AddBone(owner, Vector(5.0f, 0.0f, 0.0f), 120.0f);
    root->SetRotation(0.2f, -0.3f, 0.1f);
    tip = AddBone(root, Vector(0.0f, 0.0f, 120.0f), 80.0f);
    tip->SetScale(1.2f, 0.8f, 1.1f);
    holder = AllocObject(OBJECT_FLOOR);
    AddChild(owner, holder);
    holder->SetPosition(0.0f, 40.0f, 0.0f);
    hidden = AddBone(holder, Vector(10.0f, 0.0f, 0.0f), 60.0f);
    hidden->SetRotation(-0.5f, 0.0f, 0.0f);
  }
  // The answerer holds a pointer to this fixture's counter, so it must be taken out before the
  // fixture is destroyed.
  void TearDown() override { SetPromptAnswerer(nullptr, nullptr); }

  PromptCounter prompts;
  BoneObject* root = nullptr;
  BoneObject* tip = nullptr;
  SceneObject* holder = nullptr;
  BoneObject* hidden = nullptr;
};

TEST_F(FixBonesTest, YesFixesEveryBoneBelowAndLeavesTheObjectAsItWas) {
  const std::vector<Vector> points = Cloud(300, 150.0f);
  EXPECT_EQ(CmdFixBones(owner, nullptr), 1);
  EXPECT_EQ(prompts.asked, 1);
  // The owner is no bone, so it gets no activation tag although the command was called on it; the
  // same holds for the floor checked below.
  EXPECT_EQ(owner->GetTag(TAG_ACTIVATION), nullptr);
  for (BoneObject* bone : {root, tip, hidden}) {
    EXPECT_NE(bone->GetTag(TAG_ACTIVATION), nullptr);
    // Compared exactly: fixing is to take over the present pose without rounding. One component
    // each stands for position, rotation and scale.
    EXPECT_EQ(bone->info.pos_fix.x, bone->GetPosition().x);
    EXPECT_EQ(bone->info.rot_fix.y, bone->GetRotation().y);
    EXPECT_EQ(bone->info.scal_fix.x, bone->GetScale().x);
    EXPECT_EQ(bone->info.len_fix, bone->info.bonelen);
  }
  EXPECT_EQ(holder->GetTag(TAG_ACTIVATION), nullptr);
  // Right after fixing nothing has moved.
  ExpectMovedBy(points, Deform(points), Vector(), 1e-4f);
}

TEST_F(FixBonesTest, NoFixesOnlyTheObjectAndAChildlessObjectIsNotAsked) {
  prompts.answer = ANSWER_NO;
  EXPECT_EQ(CmdFixBones(root, nullptr), 1);
  EXPECT_EQ(prompts.asked, 1);
  EXPECT_NE(root->GetTag(TAG_ACTIVATION), nullptr);
  EXPECT_EQ(tip->GetTag(TAG_ACTIVATION), nullptr);
  // The unfixed child deforms nothing however it moves.
  tip->SetPosition(0.0f, 50.0f, 120.0f);
  const std::vector<Vector> points = Cloud(50, 100.0f);
  ExpectMovedBy(points, Deform(points), Vector(), 1e-4f);

  // A bone without children leaves nothing to ask about, so the count stays at 1 and the bone is
  // fixed at once.
  EXPECT_EQ(CmdFixBones(hidden, nullptr), 1);
  EXPECT_EQ(prompts.asked, 1);
  EXPECT_NE(hidden->GetTag(TAG_ACTIVATION), nullptr);
}

TEST_F(FixBonesTest, OneUndoRestoresTheSubtree) {
  // The undo step has to be recorded before the command, while no bone below the owner carries a
  // tag.
  ASSERT_EQ(document.GetUndoBuffer()->AddUndo(1, owner), 1);
  CmdFixBones(owner, nullptr);
  ASSERT_EQ(document.GetUndoBuffer()->Undo(), 1);
  // Starts again from the document, because undo may have put other objects in place of those the
  // fixture points to.
  SceneObject* restored = document.GetFirstObject();
  int32_t bones = 0, fixed = 0;
  // Holds the heads of sibling chains. The inner loop follows one chain and pushes the children of
  // each object; a null pushed for a childless one ends that loop at once.
  std::vector<SceneObject*> stack = {restored->GetDown()};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    for (; o; o = o->GetNext()) {
      if (o->GetType() == OBJECT_BONE) ++bones;
      if (o->GetTag(TAG_ACTIVATION)) ++fixed;
      stack.push_back(o->GetDown());
    }
  }
  EXPECT_EQ(bones, 3);
  EXPECT_EQ(fixed, 0);
}

TEST_F(FixBonesTest, AMirroringResidualGoesIntoTheFixedScale) {
  Matrix mirrored;
  root->GetLocalMatrix(mirrored);
  // Turning one axis round makes a mirror image, which no rotation angles can express.
  mirrored.v1 = Vector(-mirrored.v1.x, -mirrored.v1.y, -mirrored.v1.z);
  root->SetMl(mirrored);
  FixBone(root);
  const Vector& s = root->info.scal_fix;
  // Exactly one negative factor carries the mirroring; which axis gets it is left open.
  EXPECT_EQ((s.x < 0) + (s.y < 0) + (s.z < 0), 1);
  // The fixed rotation and the signed fixed scale give the present axes back.
  Matrix rotation, scaling, fixed;
  HpbToMatrix(rotation, root->info.rot_fix.x, root->info.rot_fix.y, root->info.rot_fix.z);
  MatrixScaling(scaling, s);
  // With the scaling on the right, each axis of the rotation is multiplied by its own factor, sign
  // included, so the mirrored axis has to come back as well.
  MatrixMul(fixed, rotation, scaling);
  const Vector* got[3] = {&fixed.v1, &fixed.v2, &fixed.v3};
  const Vector* want[3] = {&mirrored.v1, &mirrored.v2, &mirrored.v3};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i]->x, want[i]->x, 1e-3f) << i;
    EXPECT_NEAR(got[i]->y, want[i]->y, 1e-3f) << i;
    EXPECT_NEAR(got[i]->z, want[i]->z, 1e-3f) << i;
  }
}

}  // namespace bone_deform_test
}  // namespace
}  // namespace vorlan
