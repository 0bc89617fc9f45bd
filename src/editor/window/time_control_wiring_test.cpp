// The Time Control inside the program: the Window menu opens it at its stored
// placement, and it takes its layout slot.
#include <gtest/gtest.h>

#include "animation/timecontrol/time_control.h"
#include "editor/main_window_fixture.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"

namespace vorlan {
namespace {
namespace time_control_wiring_test {

class TimeControlWiringRun : public MainWindowRun {};

TEST_F(TimeControlWiringRun, WindowMenuOpensItInItsLayoutSlot) {
  bool opened = false, inSlot = false, ownTemplate = false;
  int32_t storedValid = -1;
  Run("", [&] {
    EditorWindow* window = MainWindow();
    TimeControl* control = window->GetManagerWindows()->GetTimeControl();
    inSlot = GetApplication()->layoutWindows[LAYOUT_TIME_CONTROL] == control;
    window->Command(command_ids::kTimeControl);
    opened = control->IsOpen();
    ownTemplate = control->GetTemplate() == 356;
    StoreAllLayouts();
    storedValid = GetApplication()->layouts.timeControl.valid;
    control->Close();
  });
  EXPECT_TRUE(inSlot);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(ownTemplate);
  EXPECT_EQ(storedValid, 1);
}

}  // namespace time_control_wiring_test
}  // namespace
}  // namespace vorlan
