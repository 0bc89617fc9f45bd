#include "editor/tools/object_tool_action.h"

#include <gtest/gtest.h>

#include "editor/tools/tool_test_support.h"
#include "geometry/object_transform.h"
#include "scene/documents/application.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace object_tool_action_test {

using testing::ExpectNear;
using testing::GlobalOf;
using testing::LocalOf;
using testing::MouseStep;
using testing::Steps;

class ObjectToolTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    cube->SetPosition(30, -20, 10);
    cube->SetRotation(0.4f, -0.3f, 0.2f);
    cube->SetScale(2, 3, 4);
  }
};

TEST_F(ObjectToolTest, ScaleMultipliesTheFreeAxesByOnePlusTheDrag) {
  SetAction(EDIT_SCALE);
  const Matrix start = LocalOf(cube);
  EXPECT_EQ(Drag(Steps(1, 400, 0)), 1);  // 400 pixels to the left
  ExpectNear(cube->GetScale(), Vector(1.6f, 2.4f, 3.2f));
  ExpectNear(cube->GetRotation(), Vector(0.4f, -0.3f, 0.2f));
  ExpectNear(cube->GetPosition(), start.offset);
  document.GetUndoBuffer()->Undo();

  // A locked axis keeps its length.
  document.GetAxisLocks(EDIT_SCALE)->y = 0;
  Drag(Steps(1, 400, 0));
  ExpectNear(cube->GetScale(), Vector(1.6f, 3.0f, 3.2f));
}

// The factor 1 + d is not clamped: far to the left the object mirrors.
TEST_F(ObjectToolTest, ScaleFarToTheLeftMirrorsUnclamped) {
  SetAction(EDIT_SCALE);
  const Matrix start = LocalOf(cube);
  Drag(Steps(6, 400, 0));  // 2,400 pixels: factor -0.2
  const Matrix now = LocalOf(cube);
  Vector expected;
  ExpectNear(now.v1, VectorMulReal(expected, start.v1, -0.2f));
  ExpectNear(now.v2, VectorMulReal(expected, start.v2, -0.2f));
  ExpectNear(now.v3, VectorMulReal(expected, start.v3, -0.2f));
  // The stored scale is the length; the mirroring went into the axis residual.
  ExpectNear(cube->GetScale(), Vector(0.4f, 0.6f, 0.8f));
}

TEST_F(ObjectToolTest, RotateAboutZTurnsAboutTheObjectsOrTheWorldsAxis) {
  constexpr float kTenDegrees = 100 * kRotatePerPixel;
  SceneObject* parent = testing::MakeCube(1).release();
  document.InsertObject(parent, nullptr, nullptr, 1);
  parent->SetRotation(0.7f, 0.5f, -0.4f);
  parent->SetPosition(5, 6, 7);
  cube->Unlink();
  document.InsertObject(cube, parent, nullptr, 0);
  document.SetActiveObject(cube);
  SetAction(EDIT_ROTATE);
  *document.GetAxisLocks(EDIT_ROTATE) = AxisLocks{0, 0, 1, 0};
  const Matrix startLocal = LocalOf(cube);
  const Matrix startGlobal = GlobalOf(cube);

  // The left button's rotation has no z part.
  EXPECT_EQ(Drag(Steps(3, -40, 25)), 1);
  ExpectNear(LocalOf(cube), startLocal, 0.0f);

  // Right button, 100 pixels to the right, Object System: about its own z; each
  // axis keeps its length.
  const Vector scale = cube->GetScale();
  Matrix turn, expected;
  MatrixRotZ(turn, kTenDegrees);
  EXPECT_EQ(Drag(Steps(1, -100, 0, 2), 2), 1);
  MatrixMul(expected, NormalizeAxes(startLocal), turn);
  ExpectNear(LocalOf(cube), ScaleMatrixAxes(expected, scale), 1e-3f);
  document.GetUndoBuffer()->Undo();
  ExpectNear(LocalOf(cube), startLocal, 1e-5f);

  // World System: about the world's z through the object's origin.
  document.GetAxisLocks(EDIT_ROTATE)->world = 1;
  Drag(Steps(1, -100, 0, 2), 2);
  Matrix to, from;
  Vector negated;
  MatrixTranslation(to, startGlobal.offset);
  MatrixTranslation(from, Vector::Negated(negated, startGlobal.offset));
  MatrixMul(expected, to, turn);
  MatrixMul(expected, expected, from);
  MatrixMul(expected, expected, NormalizeAxes(startGlobal));
  ExpectNear(GlobalOf(cube), ScaleMatrixAxes(expected, scale), 1e-3f);
}

TEST_F(ObjectToolTest, WithHpbTheDragAddsToTheAngles) {
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  application->preferences.hpb = 1;
  SetAction(EDIT_ROTATE);
  Drag(Steps(1, -10, -5));
  ExpectNear(cube->GetRotation(), Vector(0.4f + 10 * kRotatePerPixel, -0.3f + 5 * kRotatePerPixel, 0.2f), 1e-6f);
  ExpectNear(cube->GetScale(), Vector(2, 3, 4), 0.0f);
  FreeApplication();
}

// Pressing the right button while the left is held, then letting the left go,
// continues from where the first phase left the object with the right-button
// variant; Escape then takes back the whole drag.
TEST_F(ObjectToolTest, ASecondButtonPhaseContinuesFromTheFirst) {
  SetAction(EDIT_MOVE, 1);
  const Vector start = cube->GetPosition();
  const std::vector<MouseStep> twoPhases =
      Steps(1, -10, 0, 1) + std::vector<MouseStep>{{0, 0, 3}, {0, 0, 2}} + Steps(1, 10, 0, 2);
  EXPECT_EQ(Drag(twoPhases), 1);
  EXPECT_EQ(window.phases, 2);
  ExpectNear(cube->GetPosition(), Vector(start.x + 10, start.y, start.z + 10));
  ASSERT_NE(document.GetUndoBuffer()->GetLastEntry(), nullptr);
  document.GetUndoBuffer()->Undo();
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
  ExpectNear(cube->GetPosition(), start, 0.0f);

  Drag(twoPhases + std::vector<MouseStep>{{0, 0, 2, 0, 1}});
  ExpectNear(cube->GetPosition(), start, 0.0f);
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
}

}  // namespace object_tool_action_test
}  // namespace
}  // namespace vorlan
