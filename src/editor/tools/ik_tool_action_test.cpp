#include "editor/tools/ik_tool_action.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/tools/tool_test_support.h"
#include "scene/settings/display_settings.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace ik_tool_action_test {

using testing::LocalOf;
using testing::MouseStep;
using testing::Steps;

struct Call {
  SceneObject* object;
  Vector step;
};
std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}
void RecordSolve(SceneObject* object, float dx, float dy, float dz) {
  Calls().push_back({object, {dx, dy, dz}});
}

bool SameBits(const Matrix& a, const Matrix& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A chain root -> arm -> cube (active) standing up from the origin.
class IKToolTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    document.SetToolMode(TOOL_MODE_INVERSE_KINEMATICS);
    root = testing::MakeCube(5).release();
    arm = testing::MakeCube(5).release();
    document.InsertObject(root, nullptr, nullptr, 1);
    document.InsertObject(arm, root, nullptr, 0);
    arm->SetPosition(0, 100, 0);
    cube->Unlink();
    document.InsertObject(cube, arm, nullptr, 0);
    cube->SetPosition(0, 100, 0);
    document.SetActiveObject(cube);
    Calls().clear();
  }
  // The drag with an action whose solver records the increments.
  int32_t DragRecorded(const std::vector<MouseStep>& steps, IKToolAction& action) {
    action.solve = RecordSolve;
    window.steps = steps;
    window.next = 0;
    window.buttons = 1;
    return ToolDragLoop(&action, &document, &window, kX, kY, TOOL_MODE_INVERSE_KINEMATICS);
  }
  Vector Sum() {
    Vector sum;
    for (const Call& call : Calls()) sum.Add(call.step);
    return sum;
  }

  SceneObject* root = nullptr;
  SceneObject* arm = nullptr;
};

// Only the X flag on: world X only, even in Object System on a turned object;
// never snapped; the increments add up to the displacement; full redraws end
// with 604.
TEST_F(IKToolTest, TheSolverGetsWorldIncrementsThatAddUp) {
  GridSettings& grid = const_cast<GridSettings&>(GetViewDisplaySettings()->grid);
  const GridSettings saved = grid;
  grid.moveSnap = 1;
  cube->SetRotation(0.7f, 0.4f, 0.3f);
  SetAction(EDIT_MOVE, 0);
  AxisLocks* locks = document.GetAxisLocks(EDIT_MOVE);
  locks->y = locks->z = 0;
  IKToolAction action;
  EXPECT_EQ(DragRecorded(Steps(5, -3, 7) + Steps(2, 4, -1), action), 1);
  ASSERT_EQ(Calls().size(), 7u);
  for (size_t i = 0; i < Calls().size(); ++i) {
    EXPECT_EQ(Calls()[i].object, cube);
    EXPECT_NEAR(Calls()[i].step.x, i < 5 ? 3.0f : -4.0f, 1e-4f) << i;
    EXPECT_EQ(Calls()[i].step.y, 0.0f);
    EXPECT_EQ(Calls()[i].step.z, 0.0f);
  }
  testing::ExpectNear(Sum(), Vector(7, 0, 0), 1e-4f);
  EXPECT_EQ(testing::PendingEvents(), std::vector<int32_t>{DOCUMENT_CHANGED});
  locks->y = locks->z = 1;
  grid = saved;

  // Every axis free, two button phases: still the sum of the whole drag.
  InitEventList();
  Calls().clear();
  IKToolAction twoPhases;
  DragRecorded(
      Steps(3, -10, 4, 1) + std::vector<MouseStep>{{0, 0, 3}, {0, 0, 2}} + Steps(2, 5, 0, 2),
      twoPhases);
  testing::ExpectNear(Sum(), twoPhases.applied, 1e-4f);
  EXPECT_NEAR(twoPhases.applied.x, 30, 1e-4f);
  EXPECT_NEAR(std::fabs(twoPhases.applied.y), 12, 1e-4f);
  EXPECT_GT(std::fabs(twoPhases.applied.z), 1.0f);
}

// The undo step covers the chain from its top: the object alone below an
// anchored parent, else from the first level; Esc restores every joint.
TEST_F(IKToolTest, TheUndoStepCoversTheChainAndEscRestoresIt) {
  struct Case {
    const char* name;
    int32_t anchored;
  } cases[] = {{"whole chain", 0}, {"anchored parent", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.anchored) {
      ASSERT_NE(arm->MakeTag(TAG_ANCHOR, 0, nullptr), nullptr);
    }
    EXPECT_EQ(FindChainTop(cube), c.anchored ? cube : root);
    const Matrix rootAt = LocalOf(root), armAt = LocalOf(arm), cubeAt = LocalOf(cube);
    EXPECT_EQ(Drag(Steps(4, -20, 5)), 1);
    EXPECT_EQ(Undo()->GetLastEntry()->kind, UNDO_OBJECT_DATA_R);
    EXPECT_TRUE(
        StampEqual(Undo()->GetLastEntry()->element, (c.anchored ? cube : root)->GetStamp()));
    if (!c.anchored) {
      EXPECT_FALSE(SameBits(LocalOf(root), rootAt));
    }
    Undo()->Undo();

    Drag(Steps(4, -20, 5) + std::vector<MouseStep>{{0, 0, 1, 0, 1}});
    EXPECT_TRUE(SameBits(LocalOf(root), rootAt));
    EXPECT_TRUE(SameBits(LocalOf(arm), armAt));
    EXPECT_TRUE(SameBits(LocalOf(cube), cubeAt));
    EXPECT_EQ(Undo()->CanUndo(), 0);
  }
}

// A chain of one object: the solver decides; nothing breaks.
TEST_F(IKToolTest, AChainOfOneObject) {
  SceneObject* alone = testing::MakeCube(5).release();
  document.InsertObject(alone, nullptr, nullptr, 1);
  document.SetActiveObject(alone);
  EXPECT_EQ(FindChainTop(alone), alone);
  EXPECT_EQ(Drag(Steps(3, -10, 0)), 1);
  EXPECT_EQ(Undo()->GetLastEntry()->kind, UNDO_OBJECT_DATA_R);
}

}  // namespace ik_tool_action_test
}  // namespace
}  // namespace vorlan
