/*
 * Builds one bone in a document, then saves, copies, measures, draws and drags it and compares the
 * outcome with worked numbers. The fixture makes a fresh bone, 200 long and lying on the world z
 * axis, for each test, and SideView turns handle positions into window pixels so that mouse
 * presses can be aimed. Drags go in two steps: Press lets the bone take a handle, and Drag then
 * applies a matrix, relying on the handle the bone remembered. No other press may come between
 * them, as it would replace that handle.
 */
#include "objects/bones/bone_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "objects/bones/fix_bones.h"
#include "objects/object_test_support.h"
#include "platform/math/rotation.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace bone_object_test {

using testing::Bytes;
using testing::ReadFromBytes;
using testing::WrittenBytes;

// A side view: world x to the right, world z upwards, one pixel per unit.
class SideView : public testing::RecordingView {
 public:
  int32_t triangles = 0;
  // World y is dropped, so handles that differ only in y land on one pixel. For example, (50, 0,
  // 200) goes to (150, -100).
  Vector* WorldToScreen(Vector* out, float x, float, float z) override {
    *out = Vector(100.0f + x, 100.0f - z, 0.0f);
    return out;
  }
  void DrawShadedTriangle(Vector, Vector, Vector, Vector, Vector, Vector) override { ++triangles; }
  // Rounds the projection of WorldToScreen to whole pixels; the two must stay alike, or presses
  // would miss the handles.
  int32_t Window(const Vector& p, int32_t* y) {
    *y = int32_t(std::lround(100.0f - p.z));
    return int32_t(std::lround(100.0f + p.x));
  }
};

Matrix Translation(float x, float y, float z) {
  Matrix m;
  MatrixTranslation(m, Vector(x, y, z));
  return m;
}

class BoneObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Types are registered before AllocObject asks for one by its number. The bone stays with the
    // document and is not deleted here, unlike the clones and loose bones of the tests.
    testing::RegisterObjectTestTypes();
    bone = static_cast<BoneObject*>(AllocObject(OBJECT_BONE));
    ASSERT_NE(bone, nullptr);
    document.InsertObject(bone, nullptr, nullptr, 0);
    bone->SetName("Arm");
  }
  // Presses the handle's window position; the mode the bone answers.
  int32_t Press(int32_t handle, int32_t qualifier = 0, bool add = false) {
    int32_t y = 0;
    // The handle's position is in bone space but is projected as if it were a world point. That
    // holds only while the bone stands unturned and unscaled at the origin, so the test of the
    // fixed bone resets rotation and scale before it presses again.
    const int32_t x = view.Window(bone->GetHandlePosition(handle), &y);
    int32_t mode = 0;
    if (add) {
      bone->AddElementAt(&view, x, y, &mode, qualifier);
    } else {
      bone->MouseDown(&view, x, y, qualifier, &mode);
    }
    return mode;
  }
  // One drag step from the state at the press.
  void Drag(const Matrix& m) {
    // The clone holds the state at the press, and the matrix counts from there. Qualifier 0 is
    // passed below, so a qualifier can reach the drag only through the press.
    SceneObject* source = bone->Clone(0, nullptr, 0);
    ASSERT_NE(source, nullptr);
    bone->ApplyTransform(source, m, 0, 0, 1000);
    source->Delete(1);
  }

  Document document;
  BoneObject* bone = nullptr;
  SideView view;
};

TEST_F(BoneObjectTest, RecordIsStoredIn62BytesAndReadBack) {
  const Bytes bytes = WrittenBytes([&](DataStream* s) { bone->WriteData(s, nullptr); });
  // The size has to be asserted first, since std::equal below reads 26 bytes from the record
  // without checking for its end.
  ASSERT_EQ(int32_t(bytes.size()), kBoneRecordSize);
  const Bytes head = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42, 0x48, 0x00, 0x00,
                      0x3F, 0x80, 0x00, 0x00, 0x43, 0x48, 0x00, 0x00, 0x43, 0x48, 0x00, 0x00};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));

  bone->info.limit_range = 1;
  bone->info.function = BONE_FUNCTION_R6;
  bone->info.rot_fix = Vector(0.5f, -0.25f, 2.0f);
  bone->info.scal_fix = Vector(-1.0f, 2.0f, 3.0f);
  const Bytes changed = WrittenBytes([&](DataStream* s) { bone->WriteData(s, nullptr); });
  auto* read = static_cast<BoneObject*>(AllocObject(OBJECT_BONE));
  EXPECT_EQ(ReadFromBytes(changed, [&](DataStream* s) { EXPECT_EQ(read->ReadData(s, 0, nullptr), 1); }),
            FILE_RESULT_OK);
  EXPECT_EQ(read->info.function, BONE_FUNCTION_R6);
  EXPECT_EQ(read->info.scal_fix.x, -1.0f);
  // Writing the read bone again compares the whole record at once, so a changed value that is lost
  // on reading shows up without a check of its own.
  EXPECT_EQ(WrittenBytes([&](DataStream* s) { read->WriteData(s, nullptr); }), changed);
  read->Delete(1);
}

// Sizes are half extents: centre 100 and size 100 cover z from 0 to 200. With the limit on, the
// outer radius of 50 replaces the 20 across and is added at both ends, which gives 100 + 50 = 150
// along z.
TEST_F(BoneObjectTest, BoxFollowsTheLengthAndTheLimitedRadius) {
  Vector centre, size;
  bone->GetBoxCenter(centre);
  bone->GetBoxSize(size);
  EXPECT_EQ(centre.z, 100.0f);
  EXPECT_FLOAT_EQ(size.x, 20.0f);
  EXPECT_FLOAT_EQ(size.y, 20.0f);
  EXPECT_FLOAT_EQ(size.z, 100.0f);
  bone->info.limit_range = 1;
  bone->GetBoxSize(size);
  EXPECT_FLOAT_EQ(size.x, 50.0f);
  EXPECT_FLOAT_EQ(size.z, 150.0f);
}

TEST_F(BoneObjectTest, ACopyHasNoParentReference) {
  BoneInfo parent;
  bone->info.parent = &parent;
  bone->info.strength = 2.0f;
  SceneObject* copy = bone->Clone(0, nullptr, 0);
  ASSERT_NE(copy, nullptr);
  // The parent reference is dropped while the strength of 2 comes across.
  EXPECT_EQ(static_cast<BoneObject*>(copy)->info.parent, nullptr);
  EXPECT_EQ(static_cast<BoneObject*>(copy)->info.strength, 2.0f);
  copy->Delete(1);
}

TEST_F(BoneObjectTest, DrawingShowsRadiiAndHandlesOnlyOnTheActiveBone) {
  DisplayInfo display;
  display.display = DISPLAY_FLAT;
  document.SetActiveObject(nullptr);
  EXPECT_EQ(bone->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr), 1);
  // Two pyramids of four sides have 8 faces. As wires they have 4 edges round the middle and 4 to
  // each tip, hence the 12 lines below.
  EXPECT_EQ(view.triangles, 8);
  EXPECT_TRUE(view.lines.empty());
  display.display = DISPLAY_WIREFRAME;
  bone->info.limit_range = 1;
  // The limit is on but the bone is not active, so the lines are still the 12 edges alone.
  bone->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr);
  EXPECT_EQ(view.lines.size(), 12u);
  EXPECT_TRUE(view.pointsDrawn.empty());

  document.SetActiveObject(bone);
  view.lines.clear();
  bone->info.limit_range = 0;
  bone->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr);
  // Active without a limit adds the end point only, at z 200; the radii need both.
  EXPECT_EQ(view.lines.size(), 12u);
  ASSERT_EQ(view.pointsDrawn.size(), 1u);
  EXPECT_EQ(view.pointsDrawn[0].z, 200.0f);

  // Outer capsule only while min is 0, then both: 8 half circles of 36 and 4 sides each.
  const size_t capsule = 8 * 36 + 4;
  for (const float min : {0.0f, 10.0f}) {
    view.lines.clear();
    view.pointsDrawn.clear();
    bone->info.limit_range = 1;
    bone->info.min = min;
    bone->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr);
    // With min 0 this is 12 + 292 = 304 lines, with min 10 it is 12 + 584 = 596. The 13 handles
    // are drawn in both cases.
    EXPECT_EQ(view.lines.size(), 12u + capsule * (min > 0 ? 2 : 1));
    EXPECT_EQ(view.pointsDrawn.size(), 13u);
  }
  // Not in a document: nothing.
  auto* loose = static_cast<BoneObject*>(AllocObject(OBJECT_BONE));
  EXPECT_EQ(loose->Draw(&view, nullptr, &display, Matrix(), nullptr, nullptr), 0);
  loose->Delete(1);
}

// With the default min of 0 the inner radius shrinks onto the segment, so an inner handle shares
// the end point's pixel and the press must still answer 12.
TEST_F(BoneObjectTest, TheEndPointWinsOverTheInnerHandleItCoincidesWith) {
  EXPECT_EQ(Press(kBoneEndHandle), 1000);
  EXPECT_EQ(bone->GetDraggedHandle(), kBoneEndHandle);
  // Radius handles are taken even while they are not drawn.
  EXPECT_EQ(Press(5), 1000);
  EXPECT_EQ(bone->GetDraggedHandle(), 5);
  int32_t mode = 0;
  // Window point (400, 400) is x 300, z -300 in the world, far from the bone. The miss leaves the
  // mode alone and clears the handle taken before.
  bone->MouseDown(&view, 400, 400, 0, &mode);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(bone->GetDraggedHandle(), -1);
}

// A dragged radius becomes the distance of the moved handle from the bone's segment. Handle 5 at x
// 50 moved by -45 gives 5, and the min of 20 is pulled down with it, so min does not exceed max.
// On the segment itself the radius stops at 0.001. Handle 1 starts 50 below the base, so 10
// further down gives 60.
TEST_F(BoneObjectTest, RadiusDragsMoveBothRadiiAndStayPositive) {
  struct Row {
    int32_t handle;
    Vector move;
    float min, max;  // before
    float wantMin, wantMax;
  };
  const Row rows[] = {
      {5, Vector(-45.0f, 0.0f, 0.0f), 20.0f, 50.0f, 5.0f, 5.0f},     // outer inwards past the inner
      {5, Vector(-50.0f, 0.0f, 0.0f), 20.0f, 50.0f, 0.001f, 0.001f},  // onto the segment
      {1, Vector(0.0f, 0.0f, -10.0f), 0.0f, 50.0f, 0.0f, 60.0f},      // below the base, outwards
      {11, Vector(40.0f, 0.0f, 0.0f), 20.0f, 50.0f, 60.0f, 60.0f},    // inner outwards past the outer
  };
  for (const Row& row : rows) {
    // The radii are set before the press because the handle positions follow from them.
    bone->info.min = row.min;
    bone->info.max = row.max;
    ASSERT_EQ(Press(row.handle), 1000) << row.handle;
    Drag(Translation(row.move.x, row.move.y, row.move.z));
    EXPECT_NEAR(bone->info.min, row.wantMin, 1e-4f) << row.handle;
    EXPECT_NEAR(bone->info.max, row.wantMax, 1e-4f) << row.handle;
  }
}

TEST_F(BoneObjectTest, CtrlOnTheEndPointDrawsOutAChildThatTheDragTurnsAndStretches) {
  bone->info.min = 30.0f;  // the end point alone under the mouse
  ASSERT_EQ(Press(kBoneEndHandle, 0, true), 1000);
  BoneObject* child = GetPendingNewBone(&document);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetUp(), bone);
  // The child starts at its parent's end point, so its own end lies at 200 + 40 = 240.
  EXPECT_EQ(child->GetPosition().z, 200.0f);
  EXPECT_FLOAT_EQ(child->info.bonelen, 40.0f);
  EXPECT_STREQ(child->GetName(), "Arm");

  // The matrix is applied to the pressed bone, yet the child is what changes.
  Drag(Translation(100.0f, 0.0f, 0.0f));
  // The new end point (0, 0, 240) went to (100, 0, 240): 40 up, 100 across.
  EXPECT_NEAR(child->info.bonelen, std::sqrt(100.0f * 100.0f + 40.0f * 40.0f), 1e-3f);
  Vector hpb;
  // The direction from the child's origin: (100, 0, 240) less (0, 0, 200).
  VectorToHpb(hpb, 100.0f, 0.0f, 40.0f);
  EXPECT_NEAR(child->GetRotation().x, hpb.x, 1e-5f);
  EXPECT_EQ(document.GetActiveObject(), child);
  EXPECT_EQ(bone->info.bonelen, 200.0f);
  EXPECT_EQ(bone->GetRotation().x, 0.0f);
}

TEST_F(BoneObjectTest, AGonePendingChildLeavesTheDragToThePressedBone) {
  bone->info.min = 30.0f;
  ASSERT_EQ(Press(kBoneEndHandle, 0, true), 1000);
  BoneObject* child = GetPendingNewBone(&document);
  ASSERT_NE(child, nullptr);
  child->Delete(1);
  EXPECT_EQ(GetPendingNewBone(&document), nullptr);
  // The drag still starts at the lost child's end, z 240. Counted from the pressed bone's own end
  // at 200, the result would be 260.
  Drag(Translation(0.0f, 0.0f, 60.0f));
  // The unfixed bone stretches to the moved start point (0, 0, 240 + 60).
  EXPECT_NEAR(bone->info.bonelen, 300.0f, 1e-3f);
  EXPECT_EQ(bone->GetDown(), nullptr);
  ForgetPendingNewBone(&document);
}

TEST_F(BoneObjectTest, AFixedBoneTurnsOrScalesButKeepsItsLength) {
  bone->info.min = 30.0f;
  // Fixing adds the activation tag; killing that tag further down makes the bone unfixed again.
  FixBone(bone);
  ASSERT_EQ(Press(kBoneEndHandle), 1000);
  Drag(Translation(200.0f, 0.0f, -200.0f));  // end point to (200, 0, 0)
  EXPECT_EQ(bone->info.bonelen, 200.0f);
  Vector hpb;
  VectorToHpb(hpb, 200.0f, 0.0f, 0.0f);
  EXPECT_NEAR(bone->GetRotation().x, hpb.x, 1e-5f);

  bone->SetRotation(0.0f, 0.0f, 0.0f);
  ASSERT_EQ(Press(kBoneEndHandle, 1), 1000);
  // The end goes from 200 to 300, a ratio of 1.5 that lands in the scale, across the bone as well
  // as along it.
  Drag(Translation(0.0f, 0.0f, 100.0f));
  EXPECT_EQ(bone->info.bonelen, 200.0f);
  EXPECT_NEAR(bone->GetScale().x, 1.5f, 1e-5f);
  EXPECT_NEAR(bone->GetScale().z, 1.5f, 1e-5f);

  // An unfixed bone with the qualifier slides its end along its axis instead.
  bone->KillTag(TAG_ACTIVATION, 0);
  bone->SetScale(1.0f, 1.0f, 1.0f);
  ASSERT_EQ(Press(kBoneEndHandle, 1), 1000);
  // The 30 sideways is ignored and only the -50 along z counts: 200 - 50 = 150.
  Drag(Translation(30.0f, 0.0f, -50.0f));
  EXPECT_NEAR(bone->info.bonelen, 150.0f, 1e-3f);
}

// Both calls get the same source and matrix and differ only in the active object; the factor of 2
// then takes the length from 200 to 400.
TEST_F(BoneObjectTest, OtherToolsScaleTheLengthOfTheActiveBoneOnly) {
  Matrix scale;
  MatrixScaling(scale, Vector(2.0f, 2.0f, 2.0f));
  SceneObject* source = bone->Clone(0, nullptr, 0);
  document.SetActiveObject(nullptr);
  bone->ApplyTransform(source, scale, 0, 0, 0);
  EXPECT_EQ(bone->info.bonelen, 200.0f);
  document.SetActiveObject(bone);
  bone->ApplyTransform(source, scale, 0, 0, 0);
  EXPECT_FLOAT_EQ(bone->info.bonelen, 400.0f);
  source->Delete(1);
}

}  // namespace bone_object_test
}  // namespace
}  // namespace vorlan
