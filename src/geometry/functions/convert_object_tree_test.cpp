/*
 * Converts a small document of three nested cubes and a bone, and checks the copy through a
 * one-line text form of the tree. The fixture puts the root into the document and keeps plain
 * pointers to it and to the bone. One test checks structure, base data and independence from the
 * source; the other repeats the conversion under failing allocations and accepts only null or the
 * same complete tree.
 */
#include "geometry/functions/convert_object_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "alloc_failure.h"
#include "geometry/boolean/boolean_test_support.h"
#include "platform/os/memory.h"
#include "scene/documents/document.h"
#include "scene/documents/document_test_support.h"

namespace vorlan {
namespace {
namespace convert_object_tree_test {

using testing::ObjectPtr;

// Stands for a bone: an object type without a polygon form.
class FakeBone : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_BONE; }
};

// Writes a node as name(type,points), then its children in brackets in sibling order, so one
// string comparison covers nesting, order, types and point counts.
std::string Tree(SceneObject* object) {
  std::string s = std::string(object->GetName()) + "(" + std::to_string(object->GetType()) + "," +
                  std::to_string(object->GetPointCount()) + ")";
  if (object->GetDown()) {
    s += "[";
    for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) s += Tree(child);
    s += "]";
  }
  return s;
}

class ConvertObjectTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing::MakeCube("Root", 10, 0, 0);
    SceneObject* child = testing::MakeCube("Child", 0, 300, 0, 50.0f);
    child->InsertUnder(root);
    testing::MakeCube("Grand", 0, 0, 100, 20.0f)->InsertUnder(child);
    bone = new (testing::kDocumentTestMemoryTag) FakeBone();
    bone->SetName("Bone");
    bone->SetPosition(1, 2, 3);
    bone->InsertAfter(child);
    document.InsertObject(root, nullptr, nullptr, 0);
  }
  Document document;
  SceneObject* root = nullptr;
  SceneObject* bone = nullptr;
};

TEST_F(ConvertObjectTreeTest, CopiesTheTreeIndependentlyWithBonesAsEmptyObjects) {
  ObjectPtr converted(ConvertObjectTree(&document, root, 0, 1));
  ASSERT_NE(converted, nullptr);
  // The bone reads 5100 like the cubes, but with 0 points, because ConvertChildren asks for a
  // placeholder where the root conversion does not.
  EXPECT_EQ(Tree(converted.get()), "Root(5100,8)[Child(5100,8)[Grand(5100,8)]Bone(5100,0)]");
  EXPECT_EQ(converted->GetPosition().x, 10.0f);
  SceneObject* emptyBone = converted->GetDown()->GetNext();
  EXPECT_EQ(emptyBone->GetPosition().z, 3.0f) << "the bone's base data";
  // The copy owns its geometry.
  converted->GetPoints()[0].x = 12345.0f;
  EXPECT_NE(root->GetPoints()[0].x, 12345.0f);
  EXPECT_EQ(converted->GetUp(), nullptr);
}

TEST_F(ConvertObjectTreeTest, AFailureAnywhereLeavesNothingBehind) {
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return ObjectPtr(ConvertObjectTree(&document, root, 0, 0)); },
      [](int32_t, const ObjectPtr& converted) {
        // Null is the accepted answer to a failed allocation. A half-built tree would get past
        // this line and fail the comparison below.
        if (!converted) return false;
        EXPECT_EQ(Tree(converted.get()), "Root(5100,8)[Child(5100,8)[Grand(5100,8)]Bone(5100,0)]");
        return true;
      },
      {.sameBlocks = true});
  EXPECT_TRUE(runs.succeeded);
  EXPECT_GT(runs.failed, 5);
}

}  // namespace convert_object_tree_test
}  // namespace
}  // namespace vorlan
