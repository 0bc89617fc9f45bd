/*
 * Drives the two texture tools through simulated drags on a rotated cube with a flat projection,
 * and checks the tag's values, the undo record and the posted events. One test skips the mouse
 * loop and calls the tool itself, to pass deltas no drag would give. Undo puts a copy of the tag
 * data in place, so tests that go on after an undo fetch their texture pointer again.
 */
#include "editor/tools/texture_tool_action.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/tools/object_tool_action.h"
#include "editor/tools/tool_test_support.h"
#include "scene/tags/document_tag_types.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace texture_tool_action_test {

using testing::ExpectNear;
using testing::LocalOf;
using testing::MouseStep;
using testing::PendingEvents;
using testing::Steps;

// Records the texture offsets at every step of the drag.
class OffsetRecorder : public CoordinatesFields {
 public:
  // Installs itself as the coordinate fields for its lifetime and puts the previous ones back in
  // the destructor, so a recorder must not outlive the data it points to while drags still run.
  explicit OffsetRecorder(const TextureTagData* d) : data(d) { previous = SetCoordinatesFields(this); }
  ~OffsetRecorder() override { SetCoordinatesFields(previous); }
  void Refresh() override { seen.emplace_back(data->off_x, data->off_y, 0.0f); }
  void SetAngleFields(const Vector&) override {}
  const TextureTagData* data;
  CoordinatesFields* previous = nullptr;
  std::vector<Vector> seen;
};

// The tolerance is a thousandth of a step, not an absolute value, since the comparison is made
// after dividing by step.
bool MultipleOf(float value, float step) {
  const float n = value / step;
  return std::fabs(n - std::round(n)) < 1e-3f;
}

class TextureToolTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    RegisterDocumentTagTypes();
    document.SetToolMode(TOOL_MODE_TEXTURE);
    // Rotations on both the cube and the projection keep their axes apart from the world's, so a
    // mix-up of frames shows in the results.
    cube->SetRotation(0.3f, 0.2f, 0.1f);
    texture = cube->AddTextureTag();
    ASSERT_NE(texture, nullptr);
    texture->projection = PROJECTION_FLAT;
    texture->SetPosition(10, 0, 0);
    texture->SetScale(50, 60, 70);
    texture->SetRotation(0.1f, 0.0f, 0.4f);
    document.SetActiveObject(cube);
  }
  TextureTagData* texture = nullptr;
};

TEST_F(TextureToolTest, MoveSlidesTheOffsetsInTextureSteps) {
  SetAction(EDIT_MOVE);
  OffsetRecorder recorder(texture);
  EXPECT_EQ(Drag(Steps(1, -100, 100)), 1);  // right and up
  EXPECT_NEAR(texture->off_x, 0.05f, 1e-6f);
  EXPECT_NEAR(texture->off_y, 0.05f, 1e-6f);
  EXPECT_EQ(Undo()->GetLastEntry()->kind, UNDO_TAG_DATA);

  // Uneven steps still land on the texture step at every redraw.
  Undo()->Undo();
  // The recorder holds its own pointer to the tag data and has to be moved to the new one as well.
  texture = static_cast<TextureTagData*>(cube->GetTextureTagData(0));
  recorder.data = texture;
  recorder.seen.clear();
  // Nine steps make 63 pixels right and 27 up, which is 0.0315 and 0.0135 before snapping. The
  // results may differ from these by half a texture step, 0.0025.
  Drag(Steps(9, -7, 3));
  ASSERT_FALSE(recorder.seen.empty());
  for (const Vector& offsets : recorder.seen) {
    EXPECT_TRUE(MultipleOf(offsets.x, 0.005f)) << offsets.x;
    EXPECT_TRUE(MultipleOf(offsets.y, 0.005f)) << offsets.y;
  }
  EXPECT_NEAR(texture->off_x, 0.0315f, 0.0025f);
  EXPECT_NEAR(texture->off_y, 0.0135f, 0.0025f);
}

TEST_F(TextureToolTest, ScaleStretchesTheLengthsAndRotateChangesNothing) {
  SetAction(EDIT_SCALE);
  Drag(Steps(1, -200, 0));
  // 200 pixels at 0.0005 add 0.1 to the starting length of 1; the vertical delta is zero, so len_y
  // stays.
  EXPECT_NEAR(texture->len_x, 1.1f, 1e-5f);
  EXPECT_NEAR(texture->len_y, 1.0f, 1e-5f);

  SetAction(EDIT_ROTATE);
  const TextureTagData before = *texture;
  InitEventList();
  EXPECT_EQ(Drag(Steps(3, -40, 20)), 1);
  // The drag still runs and posts its event although no value of the tag changes.
  EXPECT_EQ(PendingEvents(), std::vector<int32_t>{ACTIVE_OBJECT_CHANGED});
  ExpectNear(texture->position, before.position, 0.0f);
  ExpectNear(texture->angles, before.angles, 0.0f);
  EXPECT_EQ(texture->off_x, before.off_x);
  EXPECT_EQ(texture->len_x, before.len_x);
}

// On a spherical projection the offset gives way where offset plus length
// would leave 0..1.
TEST_F(TextureToolTest, SphericalRangesLimitTheMove) {
  texture->projection = PROJECTION_SPHERICAL;
  texture->len_y = 0.5f;
  texture->off_y = 0.4f;
  SetAction(EDIT_MOVE);
  // 1000 pixels up would add 0.5 and bring the offset to 0.9. With a length of 0.5 the offset can
  // reach 0.5 at most, and the length is left alone.
  Drag(Steps(10, 0, 100));  // far up
  EXPECT_NEAR(texture->off_y, 0.5f, 1e-6f);
  EXPECT_NEAR(texture->len_y, 0.5f, 1e-6f);
}

TEST_F(TextureToolTest, WithoutATextureTagNoDragStarts) {
  cube->GetTag(TAG_TEXTURE)->Delete(1);
  for (int32_t mode : {TOOL_MODE_TEXTURE, TOOL_MODE_TEXTURE_AXIS}) {
    document.SetToolMode(mode);
    EXPECT_EQ(Drag(Steps(3, -40, 20)), 0);
    // Begin finds no tag and returns before recording, so the refused drag leaves no empty undo
    // step.
    EXPECT_EQ(Undo()->CanUndo(), 0);
  }
}

// Per axis 1 + d of the projection's own size; in world axes the size stays.
TEST_F(TextureToolTest, TextureAxisScaleMultipliesTheSize) {
  document.SetToolMode(TOOL_MODE_TEXTURE_AXIS);
  SetAction(EDIT_SCALE, 0);
  document.GetAxisLocks(EDIT_SCALE)->y = 0;
  const Matrix localBefore = LocalOf(cube);
  Drag(Steps(1, -200, 0));  // d = 0.1
  // The factor is 1.1 on the unlocked axes: 50 becomes 55 and 70 becomes 77, while the y lock set
  // to 0 keeps 60.
  ExpectNear(texture->size, Vector(55, 60, 77), 1e-3f);
  ExpectNear(texture->angles, Vector(0.1f, 0.0f, 0.4f), 1e-5f);
  ExpectNear(texture->position, Vector(10, 0, 0), 1e-4f);
  ExpectNear(LocalOf(cube), localBefore, 0.0f);
  EXPECT_EQ(Undo()->GetLastEntry()->kind, UNDO_TAG_DATA);

  // World System: the axes are scaled along world directions about the
  // projection's position.
  Undo()->Undo();
  texture = static_cast<TextureTagData*>(cube->GetTextureTagData(0));
  document.GetAxisLocks(EDIT_SCALE)->y = 1;
  SetAction(EDIT_SCALE, 1);
  Drag(Steps(1, -200, 0));
  ExpectNear(texture->position, Vector(10, 0, 0), 1e-3f);
  Matrix t;
  texture->GetMatrix(t);
  Matrix world;
  MatrixMul(world, LocalOf(cube), t);
  const Vector size = AxisLengths(world);
  // All three world directions now grow by the same 1.1, so each axis length does too, whatever
  // its direction: 50, 60 and 70 become 55, 66 and 77. The lengths are measured in the world,
  // after the cube's matrix.
  ExpectNear(size, Vector(55, 66, 77), 1e-2f);
}

TEST_F(TextureToolTest, TextureAxisMoveRunsAlongTheProjectionsAxes) {
  document.SetToolMode(TOOL_MODE_TEXTURE_AXIS);
  SetAction(EDIT_MOVE, 1);
  Matrix before, start;
  MatrixMul(before, LocalOf(cube), texture->GetMatrix(start));
  // dx is positive to the left, so -30 is a drag to the right.
  Drag(Steps(1, -30, 0));
  Matrix t, after;
  MatrixMul(after, LocalOf(cube), texture->GetMatrix(t));
  // World System: 30 along world X in the Front pane.
  ExpectNear(after.offset, Vector(before.offset.x + 30, before.offset.y, before.offset.z), 1e-3f);
  ExpectNear(after.v1, before.v1, 1e-3f);
}

// Steps that are no number or far too large keep the projection finite.
TEST_F(TextureToolTest, HugeDeltasGiveFiniteMatrices) {
  document.SetToolMode(TOOL_MODE_TEXTURE_AXIS);
  // A zero size leaves the projection's axes without length, so Start has to normalize and invert
  // a degenerate matrix before any delta arrives.
  texture->SetScale(0, 0, 0);
  for (int32_t action : {EDIT_MOVE, EDIT_SCALE, EDIT_ROTATE}) {
    SetAction(action, 0);
    TextureAxisToolAction tool;
    tool.window = &window;
    // Prepare sets the document, object and parent matrices that Start reads, so it has to come
    // first.
    ASSERT_EQ(tool.Prepare(&document, kX, kY, TOOL_MODE_TEXTURE_AXIS), 1);
    ASSERT_EQ(tool.Start(kX, kY), 1);
    tool.Apply(Vector(1e30f, -1e30f, 1e30f), 0);
    Matrix t;
    texture->GetMatrix(t);
    for (float f : {t.offset.x, t.v1.x, t.v2.y, t.v3.z}) EXPECT_TRUE(std::isfinite(f));
  }
}

}  // namespace texture_tool_action_test
}  // namespace
}  // namespace vorlan
