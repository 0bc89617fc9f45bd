/*
 * Checks the deformer list against small object trees built from the test support types. The cases
 * cover summed displacements, the bone step and its order, the counts used as a stack, the
 * collection rules and failing allocations. The fixture deletes the objects it made and compares
 * the block count with the one at the start, so a leak in the list or in an early return fails the
 * test that caused it.
 */
#include "scene/deformer_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "alloc_failure.h"
#include "node_test_support.h"
#include "platform/os/memory.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace deformer_list_test {

using testing::TestObject;
using testing::TestTypes;

class DeformerListTest : public ::testing::Test {
 protected:
  // types_ is built before SetUp runs, so any blocks it holds are already part of the baseline.
  void SetUp() override { baseline_ = MemGetTotalUsage().blocks; }
  void TearDown() override {
    // Allocation failures and the bone hook are global state; both are reset so that one test
    // cannot affect the next.
    SetAllocFailureCountdown(0);
    SetBoneDeformHook(nullptr);
    for (SceneObject* object : made_) object->Delete(1);
    EXPECT_EQ(MemGetTotalUsage().blocks, baseline_);
  }
  TestObject* Make(TypeEntry& entry) {
    TestObject* object = types_.NewObject(entry);
    made_.push_back(object);
    return object;
  }
  // Appends behind the last child, so siblings stand in the order of the calls, which the index
  // checks on collected lists depend on. The object is not put in made_; it goes away with its
  // parent.
  TestObject* MakeUnder(TypeEntry& entry, SceneObject* parent, bool active) {
    TestObject* object = types_.NewObject(entry);
    if (TreeNode* last = parent->GetLastChild()) {
      object->InsertAfter(last);
    } else {
      object->InsertUnder(parent);
    }
    if (active) types_.AddTag(object, types_.activation);
    return object;
  }

  TestTypes types_;
  std::vector<SceneObject*> made_;
  int64_t baseline_ = 0;
};

TEST_F(DeformerListTest, DisplacementsOfDeformersAddUp) {
  TestObject* object = Make(types_.polygon);
  TestObject* d1 = Make(types_.deformer);
  TestObject* d2 = Make(types_.deformer);
  d1->shift = Vector(1, 0, 0);
  d2->shift = Vector(1, 0, 0);
  DeformerList list;
  ASSERT_EQ(list.Init(nullptr), 1);
  EXPECT_EQ(list.HasAny(), 0);
  list.AddDeformer(d1);
  list.AddDeformer(d2);
  EXPECT_EQ(list.HasAny(), 1);
  Vector points[2] = {{0, 0, 0}, {5, 5, 5}};
  list.DeformPoints(points, 2, object);
  // Both shifts count: 0 + 1 + 1 = 2 here and 5 + 1 + 1 = 7 below, while y keeps its 5 because the
  // shifts have no y part.
  EXPECT_FLOAT_EQ(points[0].x, 2);
  EXPECT_FLOAT_EQ(points[1].x, 7);
  EXPECT_FLOAT_EQ(points[1].y, 5);
}

// Records what the bone hook was given. It lives outside the test because the hook is a plain
// function pointer and cannot capture locals.
struct BoneCall {
  int calls = 0;
  Matrix global;
  int32_t bones = 0;
};
BoneCall boneCall;

void MoveUpByBones(DeformerList* list, Vector* points, int32_t count, const Matrix& global, const Matrix&) {
  ++boneCall.calls;
  boneCall.global = global;
  boneCall.bones = list->GetBoneCount();
  for (int32_t i = 0; i < count; ++i) points[i].y += 10;
}

TEST_F(DeformerListTest, BonesGoFirstAndDeformersSeeTheirResult) {
  // The record outlives a single test, so it is cleared before the calls are counted.
  boneCall = BoneCall{};
  TestObject* object = Make(types_.polygon);
  object->SetPosition(3, 0, 0);
  TestObject* bone = Make(types_.bone);
  // A deformer that moves the points to twice their place sees the bone-moved points.
  class Doubler : public TestObject {
   public:
    void DeformPoints(Vector* points, int32_t count, SceneObject*, SceneObject*) override {
      for (int32_t i = 0; i < count; ++i) points[i].Scale(2);
    }
  } doubler;
  // The list does not own its entries, so an object on the stack can be added, and doubler is left
  // out of made_.
  DeformerList list;
  ASSERT_EQ(list.Init(object), 1);
  list.AddDeformer(&doubler);
  Vector point(1, 0, 0);
  list.DeformPoints(&point, 1, object);  // no hook: the bones are skipped
  EXPECT_FLOAT_EQ(point.x, 2);
  // The hook alone is not enough: the bone step also needs a bone count above 0, so the next call
  // must leave the counter at 0.
  SetBoneDeformHook(&MoveUpByBones);
  point = Vector(1, 0, 0);
  list.DeformPoints(&point, 1, object);  // no bones gathered: no bone step
  EXPECT_EQ(boneCall.calls, 0);
  list.AddBone(bone);
  point = Vector(1, 0, 0);
  list.DeformPoints(&point, 1, object);
  EXPECT_EQ(boneCall.calls, 1);
  EXPECT_EQ(boneCall.bones, 1);
  // The object has no parent, so its global offset equals the position set above.
  EXPECT_FLOAT_EQ(boneCall.global.offset.x, 3);
  EXPECT_FLOAT_EQ(point.x, 2);
  // The bones move (1, 0, 0) to (1, 10, 0) and the doubler turns that into (2, 20, 0). With the
  // deformer first, y would end at 10.
  EXPECT_FLOAT_EQ(point.y, 20);
  EXPECT_EQ(list.GetBreakObject(), object);
}

TEST_F(DeformerListTest, CountsWorkAsAStackAndTheListIsBounded) {
  DeformerList list;
  ASSERT_EQ(list.Init(nullptr), 1);
  TestObject* object = Make(types_.deformer);
  TestObject* other = Make(types_.deformer);
  list.AddDeformer(object);
  list.AddBone(object);
  // Saves the counts as a caller does before entering a subtree; restoring them below drops what
  // was added since.
  const int32_t deformers = list.GetDeformerCount();
  const int32_t bones = list.GetBoneCount();
  list.AddDeformer(other);
  list.AddBone(other);
  list.AddBone(other);
  EXPECT_EQ(list.GetBone(2), other);
  list.SetDeformerCount(deformers);
  list.SetBoneCount(bones);
  EXPECT_EQ(list.GetDeformerCount(), 1);
  EXPECT_EQ(list.GetBoneCount(), 1);
  EXPECT_EQ(list.GetBone(0), object);
  EXPECT_EQ(list.GetBone(1), nullptr);
  EXPECT_EQ(list.GetBone(-1), nullptr);

  // Starts from one entry in each array, so 127 of the 200 additions fit and the other 73 are
  // dropped.
  for (int i = 0; i < 200; ++i) {
    list.AddDeformer(other);
    list.AddBone(other);
  }
  EXPECT_EQ(list.GetDeformerCount(), kMaxDeformers);
  EXPECT_EQ(list.GetBoneCount(), kMaxDeformers);
  EXPECT_EQ(list.GetBone(kMaxDeformers - 1), other);
  EXPECT_EQ(list.GetBone(kMaxDeformers), nullptr);
  list.Free();
  EXPECT_EQ(list.HasAny(), 0);
  list.AddBone(other);  // without arrays nothing is held
  EXPECT_EQ(list.GetBoneCount(), 0);
}

// The tree puts active objects below an inactive bone and below a polygon object, to show that
// collecting stops at a child that does not qualify instead of looking past it.
TEST_F(DeformerListTest, CollectOnlyActiveBonesAndDeformers) {
  TestObject* root = Make(types_.polygon);
  TestObject* bone = MakeUnder(types_.bone, root, true);
  TestObject* boneBelowBone = MakeUnder(types_.bone, bone, true);
  TestObject* idleBone = MakeUnder(types_.bone, root, false);
  MakeUnder(types_.bone, idleBone, true);  // below an inactive bone: not examined
  TestObject* polygon = MakeUnder(types_.polygon, root, false);
  MakeUnder(types_.bone, polygon, true);  // below a polygon object: not examined
  TestObject* deformer = MakeUnder(types_.deformer, root, true);
  TestObject* deformerBelow = MakeUnder(types_.deformer, deformer, true);
  MakeUnder(types_.deformer, root, false);
  MakeUnder(types_.deformer, polygon, true);  // below a polygon object: not examined

  DeformerList list;
  ASSERT_EQ(list.Init(nullptr), 1);
  list.CollectBones(root);
  ASSERT_EQ(list.GetBoneCount(), 2);
  EXPECT_EQ(list.GetBone(0), bone);
  EXPECT_EQ(list.GetBone(1), boneBelowBone);
  // The bones stay in the list while deformers are collected; the two counts are independent.
  list.CollectDeformers(root);
  ASSERT_EQ(list.GetDeformerCount(), 2);
  EXPECT_EQ(list.GetDeformer(0), deformer);
  EXPECT_EQ(list.GetDeformer(1), deformerBelow);
}

TEST_F(DeformerListTest, OutOfMemoryLeavesPointsAndListAlone) {
  TestObject* object = Make(types_.polygon);
  TestObject* deformer = Make(types_.deformer);
  deformer->shift = Vector(1, 1, 1);
  DeformerList list;
  // Init makes two allocations, so at least two runs must fail before one succeeds. Each failed
  // run must answer 0 and leave no deformers.
  const test::FailureRuns inits = test::FailEachAllocation(
      [&] { return list.Init(nullptr); },
      [&](int32_t n, int32_t result) {
        if (result == 1) return true;
        EXPECT_EQ(result, 0) << n;
        EXPECT_EQ(list.GetDeformerCount(), 0) << n;
        return false;
      });
  ASSERT_TRUE(inits.succeeded);
  EXPECT_GE(inits.failed, 2);
  // The last Init succeeded, so the arrays exist and the list can be used for the second half.
  list.AddDeformer(deformer);
  // A failed deformation leaves the point where it was; the first that gets
  // through moves it by the shift.
  Vector point;
  // The point is reset before each run, so x = 2 can only come from that run's shift of 1. The two
  // scratch arrays account for at least two failures, and after each of them the point must still
  // be at its start.
  const test::FailureRuns deforms = test::FailEachAllocation(
      [&] { point = Vector(1, 2, 3); },
      [&] { list.DeformPoints(&point, 1, object); },
      [&](int32_t n) {
        if (point.x == 2.0f) return true;
        EXPECT_FLOAT_EQ(point.x, 1) << n;
        EXPECT_FLOAT_EQ(point.z, 3) << n;
        return false;
      });
  EXPECT_TRUE(deforms.succeeded);
  EXPECT_GE(deforms.failed, 2);
}

}  // namespace deformer_list_test
}  // namespace
}  // namespace vorlan
