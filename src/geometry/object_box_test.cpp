/*
 * Checks the box corners and the projected hit test on meshes of a single point, whose boxes are
 * set by hand. The first test pins the order and values of the corners, the second the limits of
 * the window rectangle and the effect of the matrix.
 */
#include "geometry/object_box.h"

#include <gtest/gtest.h>

#include "geometry/polygon/polygon_test_support.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace object_box_test {

using testing::MakeMesh;
using testing::ObjectPtr;
using testing::RecordingPane;

TEST(ObjectBoxTest, CornersComeFarFaceFirstAroundTheCentre) {
  ObjectPtr object = MakeMesh({{0, 0, 0}}, {});
  ASSERT_NE(object, nullptr);
  object->SetBoxCenter(1, 2, 3);
  object->SetBoxSize(10, 20, 30);
  // The placement plays no part: the corners are in the object's own frame.
  object->SetPosition(500, 500, 500);
  Vector corners[8];
  GetObjectBoxCorners(object.get(), corners);
  // Centre (1, 2, 3) with half sizes (10, 20, 30) gives x 11 or -9, y 22 or -18, and z -27 for the
  // first four, 33 for the rest.
  const Vector expected[8] = {{11, 22, -27}, {11, -18, -27}, {-9, -18, -27}, {-9, 22, -27},
                              {11, 22, 33},  {11, -18, 33},  {-9, -18, 33},  {-9, 22, 33}};
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(corners[i].x, expected[i].x) << i;
    EXPECT_EQ(corners[i].y, expected[i].y) << i;
    EXPECT_EQ(corners[i].z, expected[i].z) << i;
  }
}

TEST(ObjectBoxTest, TheProjectedBoxIsHitOnItsEdgesAndMovesWithTheMatrix) {
  // Window (100 + 10x, 100 - 10y): the box from (-1, -2) to (3, 2) spans x 90..130, y 80..120.
  RecordingPane pane;
  ObjectPtr object = MakeMesh({{0, 0, 0}}, {});
  ASSERT_NE(object, nullptr);
  object->SetBoxCenter(1, 0, 0);
  object->SetBoxSize(2, 2, 5);
  struct Case {
    // Two opposite corners and a point inside hit; then one pixel beyond each of the four sides
    // misses.
    int32_t x, y, hit;
  } cases[] = {{90, 80, 1}, {130, 120, 1}, {110, 100, 1}, {89, 100, 0}, {131, 100, 0}, {110, 79, 0}, {110, 121, 0}};
  for (const Case& c : cases) EXPECT_EQ(HitsProjectedBox(object.get(), c.x, c.y, Matrix(), &pane), c.hit) << c.x;
  Matrix moved;
  moved.offset = Vector(10, 0, 0);
  EXPECT_EQ(HitsProjectedBox(object.get(), 90, 100, moved, &pane), 0);
  // The offset of 10 units shifts the x span by 100 pixels to 190..230, so 90 now misses and 225
  // hits.
  EXPECT_EQ(HitsProjectedBox(object.get(), 225, 100, moved, &pane), 1);
}

}  // namespace object_box_test
}  // namespace
}  // namespace vorlan
