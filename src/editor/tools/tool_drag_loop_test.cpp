#include "editor/tools/tool_drag_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "editor/tools/object_tool_action.h"
#include "editor/tools/tool_test_support.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "scene/element_factories.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace tool_drag_loop_test {

using testing::MouseStep;
using testing::PendingEvents;
using testing::RecordingFields;
using testing::Steps;

// Position, rotation and scale as bits.
struct Placement {
  explicit Placement(const SceneObject* o) : position(o->GetPosition()), rotation(o->GetRotation()), scale(o->GetScale()) {}
  bool operator==(const Placement& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
  Vector position, rotation, scale;
};

bool IsFinite(const Matrix& m) {
  const float* f = &m.offset.x;
  for (int32_t i = 0; i < 12; ++i)
    if (!std::isfinite(f[i])) return false;
  return true;
}

class ToolDragLoopTest : public testing::ToolTest {};

TEST_F(ToolDragLoopTest, ALeftDragMovesTheObjectWithOneUndoStepAndOneEvent) {
  RecordingFields fields(&window);
  EXPECT_EQ(Drag(Steps(1, -10, 0)), 1);
  testing::ExpectNear(cube->GetPosition(), Vector(10, 0, 0));
  ASSERT_NE(Undo()->GetLastEntry(), nullptr);
  EXPECT_EQ(Undo()->GetLastEntry()->kind, UNDO_OBJECT_DATA);
  EXPECT_EQ(PendingEvents(), std::vector<int32_t>{ACTIVE_OBJECT_CHANGED});
  EXPECT_EQ(GetEventList().Pending(0).p1, 0);
  // One refresh after the step, one at the phase end; the step redrew the edited objects only.
  EXPECT_EQ(fields.editedOnly, (std::vector<int32_t>{1, 1}));
  Undo()->Undo();
  EXPECT_EQ(Undo()->CanUndo(), 0);
  testing::ExpectNear(cube->GetPosition(), Vector(), 0.0f);
}

TEST_F(ToolDragLoopTest, EscapeRestoresThePlacementAndReportsOnlyAMove) {
  cube->SetPosition(1.5f, -2.25f, 3.0f);
  cube->SetRotation(0.3f, 0.2f, 0.1f);
  cube->SetScale(1.25f, 2.0f, 0.5f);
  const Placement before(cube);
  struct Case {
    const char* name;
    std::vector<MouseStep> steps;
    std::vector<int32_t> events;
  } cases[] = {
      {"moved, then Escape", Steps(3, -7, 4) + std::vector<MouseStep>{{0, 0, 1, 0, 1}}, {ACTIVE_OBJECT_CHANGED}},
      {"Escape at once", {{0, 0, 1, 0, 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitEventList();
    for (int32_t action : {EDIT_MOVE, EDIT_SCALE, EDIT_ROTATE}) {
      SetAction(action);
      EXPECT_EQ(Drag(c.steps), c.events.empty() ? 0 : 1);
      EXPECT_TRUE(Placement(cube) == before);
      EXPECT_EQ(Undo()->CanUndo(), 0);
    }
    EXPECT_EQ(PendingEvents(), c.events);
  }
}

TEST_F(ToolDragLoopTest, AReleaseThatNeverComesEndsWhenTheProgramOrTheWindowGoes) {
  // The program is quitting: no phase begins.
  window.stuckUntilPhase = 1000;
  QuitFlag = 1;
  Drag({});
  QuitFlag = 0;
  EXPECT_EQ(window.phases, 0);

  // The window closes in the third phase.
  window.stuckUntilPhase = 3;
  Drag({});
  EXPECT_EQ(window.phases, 3);
  EXPECT_FALSE(window.IsOpen());
  window.stuckUntilPhase = 0;
}

TEST_F(ToolDragLoopTest, APressWithoutMovementLeavesNothing) {
  EXPECT_EQ(Drag({}), 0);
  EXPECT_EQ(Undo()->CanUndo(), 0);
  EXPECT_EQ(GetEventList().Count(), 0);
  testing::ExpectNear(cube->GetPosition(), Vector(), 0.0f);
  // The document looks unchanged again.
  EXPECT_EQ(document.IsChanged(), 0);
}

// Moves that the axis locks remove still count: the drag reports a change.
TEST_F(ToolDragLoopTest, AMoveWithEveryAxisLockedCountsAsMovedButAppliesNothing) {
  RecordingFields fields(&window);
  *document.GetAxisLocks(EDIT_MOVE) = AxisLocks{0, 0, 0, 0};
  EXPECT_EQ(Drag(Steps(4, -10, 3)), 1);
  testing::ExpectNear(cube->GetPosition(), Vector(), 0.0f);
  EXPECT_EQ(fields.editedOnly.size(), 1u);  // only the phase end refreshed
  EXPECT_EQ(PendingEvents(), std::vector<int32_t>{ACTIVE_OBJECT_CHANGED});
}

TEST_F(ToolDragLoopTest, MoveSnappingJumpsInStepsOfTheAccumulatedDrag) {
  GridSettings& grid = const_cast<GridSettings&>(GetViewDisplaySettings()->grid);
  const GridSettings saved = grid;
  grid.moveSnap = 1;
  cube->SetPosition(1, 0, 0);
  Drag(Steps(3, -1, 0));
  testing::ExpectNear(cube->GetPosition(), Vector(1, 0, 0));
  Drag(Steps(7, -1, 0));
  testing::ExpectNear(cube->GetPosition(), Vector(11, 0, 0));
  grid = saved;
}

// A cancelled drag must never take back the user's earlier, unrelated step.
TEST_F(ToolDragLoopTest, CancelTakesBackOnlyTheDragsOwnStep) {
  struct NoRecord : ObjectToolAction {
    int32_t Begin(int32_t, int32_t) override { return 1; }
  };
  SceneObject* other = testing::MakeCube(10).release();
  document.InsertObject(other, nullptr, nullptr, 1);
  ASSERT_EQ(Undo()->AddUndo(UNDO_OBJECT_DATA, other), 1);
  other->SetPosition(5, 5, 5);
  document.SetActiveObject(cube);

  NoRecord action;
  window.steps = {};
  window.buttons = 1;
  EXPECT_EQ(ToolDragLoop(&action, &document, &window, testing::ToolTest::kX, testing::ToolTest::kY, 1), 0);
  testing::ExpectNear(other->GetPosition(), Vector(5, 5, 5), 0.0f);
  ASSERT_NE(Undo()->GetLastEntry(), nullptr);

  // An unmoved first phase keeps the drag's step while a button is held, so
  // Escape in the second phase takes back that step and nothing earlier.
  window.steps = {{0, 0, 2, 0, 0}, {0, 0, 2, 0, 1}};
  window.next = 0;
  window.buttons = 1;
  ObjectToolAction twice;
  EXPECT_EQ(ToolDragLoop(&twice, &document, &window, testing::ToolTest::kX, testing::ToolTest::kY, 1), 0);
  testing::ExpectNear(other->GetPosition(), Vector(5, 5, 5), 0.0f);
  EXPECT_EQ(Undo()->GetLastEntry()->kind, UNDO_OBJECT_DATA);
  Undo()->Undo();
  testing::ExpectNear(other->GetPosition(), Vector(), 0.0f);
}

// Without memory for the undo copy there is no drag, and the user's newest step
// stays the newest.
TEST_F(ToolDragLoopTest, ADragWhoseUndoStepCannotBeRecordedDoesNotStart) {
  SceneObject* other = testing::MakeCube(10).release();
  document.InsertObject(other, nullptr, nullptr, 1);
  ASSERT_EQ(Undo()->AddUndo(UNDO_OBJECT_DATA, other), 1);
  other->SetPosition(5, 5, 5);
  const UndoEntry* newest = Undo()->GetLastEntry();
  const uint64_t serial = newest->serialAfter;
  document.SetActiveObject(cube);
  const std::vector<Vector> points(cube->GetPoints(), cube->GetPoints() + 8);
  for (int32_t mode : {TOOL_MODE_OBJECT, TOOL_MODE_MODEL}) {
    SCOPED_TRACE(mode);
    document.SetToolMode(mode);
    SetAction(mode == TOOL_MODE_MODEL ? EDIT_SCALE : EDIT_MOVE);
    SetAllocFailureCountdown(1, -1);
    const int32_t answer = Drag(Steps(3, -10, 0) + std::vector<MouseStep>{{0, 0, 1, 0, 1}});
    SetAllocFailureCountdown(0);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Undo()->GetLastEntry(), newest);
    EXPECT_EQ(Undo()->GetLastEntry()->serialAfter, serial);
    testing::ExpectNear(cube->GetPosition(), Vector(), 0.0f);
    for (int32_t i = 0; i < 8; ++i) testing::ExpectNear(cube->GetPoints()[i], points[size_t(i)], 0.0f);
    testing::ExpectNear(other->GetPosition(), Vector(5, 5, 5), 0.0f);
  }
}

TEST_F(ToolDragLoopTest, AFullRedrawThatOverrunsTurnsTheRestOfTheDragIntoEditedRedraws) {
  // The camera in use hangs under a rig: dragging the rig changes what it sees.
  SceneObject* rig = testing::MakeCube(10).release();
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  ASSERT_NE(camera, nullptr);
  document.InsertObject(rig, nullptr, nullptr, 1);
  document.InsertObject(camera, rig, nullptr, 1);
  document.SetActiveCamera(camera);
  document.SetActiveObject(rig);
  Bind();
  testing::FakeTickStep() = 400;  // a slow port: every look at the clock passes the limit

  RecordingFields fields(&window);
  EXPECT_EQ(Drag(Steps(6, -3, 0)), 1);
  ASSERT_EQ(fields.editedOnly.size(), 7u);
  bool overrunSeen = false;
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fields.editedOnly[i], overrunSeen ? 1 : 0);
    overrunSeen = overrunSeen || fields.overrun[i];
  }
  EXPECT_TRUE(overrunSeen);
  EXPECT_EQ(fields.editedOnly[0], 0);
  EXPECT_EQ(fields.editedOnly[5], 1);
  EXPECT_EQ(PendingEvents(), std::vector<int32_t>{DOCUMENT_CHANGED});

  // Holding Ctrl redraws only the edited objects from the first step, and the
  // camera view still decides the event.
  InitEventList();
  RecordingFields ctrl(&window);
  EXPECT_EQ(Drag(Steps(3, -3, 0, 1, 1)), 1);
  EXPECT_EQ(ctrl.editedOnly, (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_EQ(PendingEvents(), std::vector<int32_t>{DOCUMENT_CHANGED});
}

TEST_F(ToolDragLoopTest, BadPanesAndObjectsGiveFiniteMatricesAndNoCrash) {
  // A pane without extent: every step is no number and is dropped.
  Pane(0).scale = Vector();
  EXPECT_EQ(Drag(Steps(5, -10, -10)), 1);
  EXPECT_TRUE(IsFinite(testing::LocalOf(cube)));
  testing::ExpectNear(cube->GetPosition(), Vector(), 0.0f);
  Bind();

  // Moves at 1e30 stay finite.
  cube->SetPosition(1e30f, -1e30f, 1e30f);
  for (int32_t action : {EDIT_MOVE, EDIT_SCALE, EDIT_ROTATE}) {
    SetAction(action);
    Drag(Steps(3, -100, 50));
    EXPECT_TRUE(IsFinite(testing::LocalOf(cube)));
  }

  // A protected object keeps its placement, yet the drag reports its change.
  SetAction(EDIT_MOVE);
  cube->SetPosition(0, 0, 0);
  ASSERT_NE(cube->MakeTag(TAG_PROTECTION, 0, nullptr), nullptr);
  InitEventList();
  EXPECT_EQ(Drag(Steps(2, -10, 0)), 1);
  testing::ExpectNear(cube->GetPosition(), Vector(), 0.0f);
  EXPECT_EQ(PendingEvents(), std::vector<int32_t>{ACTIVE_OBJECT_CHANGED});
}

TEST_F(ToolDragLoopTest, NoPaneNoObjectOrNoActionMeansNoDrag) {
  struct Case {
    const char* name;
    int32_t layout, mode, x, y;
    bool active;
  } cases[] = {
      {"the split between four panes", ViewPaneSet::kFourPanes, TOOL_MODE_OBJECT, testing::ToolTest::kWidth / 2,
       testing::ToolTest::kHeight / 2, true},
      {"no active object", 0, TOOL_MODE_OBJECT, testing::ToolTest::kX, testing::ToolTest::kY, false},
      {"no mode at all", 0, 77, testing::ToolTest::kX, testing::ToolTest::kY, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document.GetViewState()->paneLayout = c.layout;
    document.SetToolMode(c.mode);
    document.SetActiveObject(c.active ? cube : nullptr);
    Bind();
    EXPECT_EQ(Drag(Steps(3, -10, 0), 1, c.x, c.y), 0);
    EXPECT_EQ(Undo()->CanUndo(), 0);
    EXPECT_EQ(GetEventList().Count(), 0);
    testing::ExpectNear(cube->GetPosition(), Vector(), 0.0f);
  }
}

}  // namespace tool_drag_loop_test
}  // namespace
}  // namespace vorlan
