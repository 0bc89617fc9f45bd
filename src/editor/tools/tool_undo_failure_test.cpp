// Every tool of the element, magnet, path, inverse kinematics and handle modes
// starts no drag when its undo step cannot be recorded: nothing changes, the
// user's newest step stays the newest, and the press is left to the window.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/tools/path_test_support.h"
#include "editor/tools/tool_action.h"
#include "platform/os/memory.h"
#include "scene/documents/application.h"
#include "scene/index_selection.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace tool_undo_failure_test {

using testing::MouseStep;
using testing::Steps;

class ToolUndoFailureTest : public testing::PathTest {};

TEST_F(ToolUndoFailureTest, NoToolStartsWithoutItsUndoStep) {
  Key* key = AddKey(AddTrack(), {0, 0, 0}, {0, 40, 0}, {30, 0, 0});
  cube->GetElementSelections()->points.Select(2);
  SceneObject* other = testing::MakeCube(10).release();
  document.InsertObject(other, nullptr, nullptr, 1);
  ASSERT_EQ(Undo()->AddUndo(UNDO_OBJECT_DATA, other), 1);
  const UndoEntry* newest = Undo()->GetLastEntry();
  const uint64_t serial = newest->serialAfter;
  int32_t keyX, keyY;
  At({0, 0, 0}, &keyX, &keyY);

  struct Case {
    const char* name;
    int32_t mode;
    int32_t onKey;
    // The allocation that fails: the magnet takes its weights first.
    int32_t countdown;
  } cases[] = {
      {"points", TOOL_MODE_POINTS, 0, 1},
      {"magnet", TOOL_MODE_MAGNET, 0, 2},
      {"whole path", TOOL_MODE_ANIMATION_PATH, 0, 1},
      {"path key", TOOL_MODE_ANIMATION_PATH, 1, 1},
      {"chain", TOOL_MODE_INVERSE_KINEMATICS, 0, 1},
      {"own handle", TOOL_MODE_HANDLE, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetAction(EDIT_MOVE, 1);
    const std::vector<Vector> points(cube->GetPoints(), cube->GetPoints() + 8);
    const PSRKeyData path = *PSRKeyData::Of(key);
    const Matrix placement = testing::LocalOf(cube);
    window.steps = Steps(3, -10, 0);
    window.next = 0;
    window.buttons = 1;
    SetAllocFailureCountdown(c.countdown, -1);
    const int32_t answer =
        RunViewTool(&document, &window, c.onKey ? keyX : kX, c.onKey ? keyY : kY, c.mode);
    SetAllocFailureCountdown(0);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Undo()->GetLastEntry(), newest);
    EXPECT_EQ(Undo()->GetLastEntry()->serialAfter, serial);
    EXPECT_EQ(std::memcmp(cube->GetPoints(), points.data(), sizeof(Vector) * 8), 0);
    EXPECT_EQ(std::memcmp(PSRKeyData::Of(key), &path, sizeof path), 0);
    const Matrix now = testing::LocalOf(cube);
    EXPECT_EQ(std::memcmp(&now, &placement, sizeof now), 0);
    EXPECT_EQ(cube->GetElementSelections()->points.GetCount(), 1);
    EXPECT_EQ(GetEventList().Count(), 0);
  }
}

}  // namespace tool_undo_failure_test
}  // namespace
}  // namespace vorlan
