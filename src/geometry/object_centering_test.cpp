/*
 * Checks both ways of centring on small meshes whose boxes can be worked out by hand. The first
 * test covers one box for a whole subtree, the second the bottom-up walk, where the parent's
 * result depends on its children having moved already.
 */
#include "geometry/object_centering.h"

#include <gtest/gtest.h>

#include "geometry/polygon/polygon_test_support.h"

namespace vorlan {
namespace {
namespace object_centering_test {

using testing::MakeMesh;
using testing::ObjectPtr;

void ExpectPosition(const SceneObject* object, float x, float y, float z) {
  EXPECT_NEAR(object->GetPosition().x, x, 1e-5);
  EXPECT_NEAR(object->GetPosition().y, y, 1e-5);
  EXPECT_NEAR(object->GetPosition().z, z, 1e-5);
}

TEST(ObjectCenteringTest, TheAxisGoesToTheCentreOfTheSubtreesPointsWhichStay) {
  ObjectPtr mesh = MakeMesh({{2, 0, 0}, {4, 0, 0}, {3, 0, 0}}, {{0, 1, 2}});
  ASSERT_EQ(CenterObjectAxis(mesh.get()), 1);
  ExpectPosition(mesh.get(), 3, 0, 0);
  EXPECT_EQ(mesh->GetPoints()[0].x, 2.0f);

  // Children's points count as stored, whatever the child's own placement.
  ObjectPtr group = MakeMesh({}, {});
  SceneObject* child = MakeMesh({{0, 0, 0}, {0, 4, 0}, {0, 0, 2}}, {{0, 1, 2}}).release();
  child->SetPosition(100, 100, 100);
  child->InsertUnder(group.get());
  group->SetRotation(1.5707963f, 0, 0);
  ASSERT_EQ(CenterObjectAxis(group.get()), 1);
  // The child's points span y 0..4 and z 0..2, so the middle is (0, 2, 1), untouched by the
  // child's position of 100. A quarter turn maps the box's sides onto each other, so the group's
  // rotation does not shift the middle either.
  ExpectPosition(group.get(), 0, 2, 1);

  ObjectPtr empty = MakeMesh({}, {});
  empty->SetPosition(5, 5, 5);
  // Without points in the subtree the call reports 0 and must not touch the position.
  EXPECT_EQ(CenterObjectAxis(empty.get()), 0);
  ExpectPosition(empty.get(), 5, 5, 5);
}

TEST(ObjectCenteringTest, TreesAreCentredBottomUp) {
  ObjectPtr group = MakeMesh({}, {});
  SceneObject* a = MakeMesh({}, {}).release();
  SceneObject* b = MakeMesh({}, {}).release();
  b->SetPosition(2, 2, 2);
  b->InsertUnder(group.get());
  a->InsertUnder(group.get());
  CenterObjectTree(group.get());
  ExpectPosition(group.get(), 1, 1, 1);

  // A child with points moves to their centre first; the parent follows it.
  ObjectPtr parent = MakeMesh({}, {});
  SceneObject* mesh = MakeMesh({{4, 0, 0}, {6, 2, 0}, {5, 0, 8}}, {{0, 1, 2}}).release();
  mesh->InsertUnder(parent.get());
  CenterObjectTree(parent.get());
  // The points span x 4..6, y 0..2 and z 0..8. The parent has only this child, so it lands on the
  // same spot.
  ExpectPosition(mesh, 5, 1, 4);
  ExpectPosition(parent.get(), 5, 1, 4);
}

}  // namespace object_centering_test
}  // namespace
}  // namespace vorlan
