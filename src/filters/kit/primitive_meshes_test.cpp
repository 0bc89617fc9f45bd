/*
 * Checks the builders of round meshes by point positions, index order, element counts, names and
 * child order. The tests hold the roots they build in Owned pointers, which delete them when the
 * test ends. The fixture registers the kit types before each test, and the sphere test registers
 * the object types on top of that.
 */
#include "filters/kit/primitive_meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "filters/kit/kit_test_support.h"
#include "objects/object_types.h"
#include "objects/sphere_object.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace primitive_meshes_test {

struct Deleter {
  void operator()(SceneObject* object) const {
    if (object) object->Delete(1);
  }
};
using Owned = std::unique_ptr<SceneObject, Deleter>;

class PrimitiveMeshesTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterKitTypes(); }
};

void ExpectNear(const Vector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5);
  EXPECT_NEAR(v.y, y, 1e-5);
  EXPECT_NEAR(v.z, z, 1e-5);
}

TEST_F(PrimitiveMeshesTest, RoundMeshesOfEachKind) {
  // Height 7 shows that a disk ignores it: its points stay at y 0. Ring point i sits at i * 90
  // degrees, from +z towards +x, and the centre follows at index 4.
  Owned disk(MakeRoundMesh(ROUND_DISK, "Disk", 4, 1, 7, 1, nullptr));
  ASSERT_NE(disk, nullptr);
  ASSERT_EQ(disk->GetPointCount(), 5);
  ExpectNear(disk->GetPoints()[0], 0, 0, 1);
  ExpectNear(disk->GetPoints()[1], 1, 0, 0);
  ExpectNear(disk->GetPoints()[2], 0, 0, -1);
  ExpectNear(disk->GetPoints()[3], -1, 0, 0);
  ExpectNear(disk->GetPoints()[4], 0, 0, 0);
  ASSERT_EQ(disk->GetTriangleCount(), 4);
  // The last triangle closes the ring from point 3 back to point 0.
  const Triangle& first = disk->GetTriangles()[3];
  EXPECT_EQ(first.a, 3);
  EXPECT_EQ(first.b, 0);
  EXPECT_EQ(first.c, 4);
  EXPECT_EQ(disk->GetEdgeCount(), 8);
  EXPECT_EQ(disk->GetTag(TAG_SMOOTHING), nullptr);

  Owned flipped(MakeRoundMesh(ROUND_DISK, "Disk", 4, 1, 0, 0, nullptr));
  // Without the flag the corner order is reversed: the centre comes first and ring point 0 last.
  EXPECT_EQ(flipped->GetTriangles()[0].a, 4);
  EXPECT_EQ(flipped->GetTriangles()[0].c, 0);

  // Here y is the full height, so 4 spans -2 to 2, and points 0 and 1 are the bottom and top of
  // one segment. The 18 edges are 6 below, 6 above and 6 upright.
  Owned mantle(MakeRoundMesh(ROUND_CYLINDER_MANTLE, "Side", 6, 2, 4, 1, nullptr));
  ASSERT_NE(mantle, nullptr);
  EXPECT_EQ(mantle->GetPointCount(), 12);
  EXPECT_EQ(mantle->GetQuadrangleCount(), 6);
  EXPECT_EQ(mantle->GetEdgeCount(), 18);
  ExpectNear(mantle->GetPoints()[0], 0, -2, 2);
  ExpectNear(mantle->GetPoints()[1], 0, 2, 2);
  EXPECT_NE(mantle->GetTag(TAG_SMOOTHING), nullptr);

  // For a cone y is half the height: 5 spans -5 to 5, with the apex after the ring at index 3.
  Owned cone(MakeRoundMesh(ROUND_CONE_MANTLE, "Cone", 3, 1, 5, 0, nullptr));
  ASSERT_EQ(cone->GetPointCount(), 4);
  ExpectNear(cone->GetPoints()[0], 0, -5, 1);
  ExpectNear(cone->GetPoints()[3], 0, 5, 0);

  Owned none(MakeRoundMesh(ROUND_DISK, "None", 0, 1, 0, 1, nullptr));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetPointCount(), 1);
  EXPECT_EQ(none->GetTriangleCount(), 0);
}

TEST_F(PrimitiveMeshesTest, CapsAndBasesHangBelowTheirMantle) {
  Owned cylinder(MakeCylinderMesh("Tube", 1, 4, 1, 1, 1, 8));
  ASSERT_NE(cylinder, nullptr);
  EXPECT_STREQ(cylinder->GetName(), "Tube");
  SceneObject* first = cylinder->GetDown();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->GetNext(), nullptr);
  EXPECT_STREQ(first->GetName(), "Cap 1");
  EXPECT_EQ(first->GetPosition().y, -2.0f);
  EXPECT_STREQ(first->GetNext()->GetName(), "Cap 2");
  EXPECT_EQ(first->GetNext()->GetPosition().y, 2.0f);

  Owned group(MakeCylinderMesh("Empty", 1, 4, 0, 0, 0, 8));
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->GetName(), "Empty");
  EXPECT_EQ(group->GetPointCount(), 0);
  EXPECT_EQ(group->GetDown(), nullptr);

  // Without a side the base itself is the root, so it bears its own name and not the one passed
  // in.
  Owned base(MakeConeMesh("Cone", 1, 6, 0, 1, 8));
  ASSERT_NE(base, nullptr);
  EXPECT_STREQ(base->GetName(), "Base");
  EXPECT_EQ(base->GetPosition().y, -3.0f);
  EXPECT_EQ(base->GetTriangleCount(), 8);

  Owned cone(MakeConeMesh("Cone", 1, 6, 1, 1, 8));
  ASSERT_NE(cone, nullptr);
  ASSERT_NE(cone->GetDown(), nullptr);
  EXPECT_STREQ(cone->GetDown()->GetName(), "Base");
  // Neither side nor base gives null, where the cylinder above still gave an empty group.
  EXPECT_EQ(MakeConeMesh("Cone", 1, 6, 0, 0, 8), nullptr);

  Owned axis(NewGroupObject(nullptr));
  EXPECT_STREQ(axis->GetName(), "Axis");
}

TEST_F(PrimitiveMeshesTest, SpheresCarryTheirNameAndRadius) {
  ASSERT_EQ(RegisterObjectTypes(), 1);
  Owned perfect(MakeSphereObject("Perfect", 3, 1, 8));
  ASSERT_NE(perfect, nullptr);
  EXPECT_EQ(perfect->GetType(), OBJECT_SPHERE);
  EXPECT_STREQ(perfect->GetName(), "Perfect");
  EXPECT_EQ(static_cast<SphereData*>(perfect->GetData())->radius, 3.0f);


  Owned sphere(MakeSphereObject("Ball", 2, 0, 8));
  ASSERT_NE(sphere, nullptr);
  EXPECT_STREQ(sphere->GetName(), "Ball");
  // Without this check a sphere with no points would pass the loop below.
  ASSERT_GT(sphere->GetPointCount(), 0);
  for (int32_t i = 0; i < sphere->GetPointCount(); ++i)
    EXPECT_NEAR(Vector::Length(sphere->GetPoints()[i]), 2.0f, 1e-4);
}

}  // namespace primitive_meshes_test
}  // namespace
}  // namespace vorlan
