/*
 * Runs the region command against a window that scripts its own key states, so no real input is
 * needed. Each look at the left button advances the script and notes the cursor kind, and the test
 * then compares every note with the Ctrl state stored beside it.
 */
#include "editor/view/pick_view_region.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <utility>
#include <vector>

#include "editor/app_main.h"
#include "editor/program_types.h"
#include "editor/view/view_pane_set.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"

namespace vorlan {
namespace {
namespace pick_view_region_test {

// Ctrl goes down and up again while the left button is pressed and held; at
// every look at the button the cursor shown is noted with the Ctrl state.
class CtrlWindow : public DialogWindow {
 public:
  CtrlWindow() : DialogWindow(kMainWindowTemplate) {}
  bool IsKeyDown(int32_t key) override {
    // The assignment is intended: the answer is kept in ctrl so that the next look at the button
    // can note it.
    if (key == VK_CONTROL) return ctrl = polls >= 3 && polls < 6;
    if (key == 1) {
      seen.emplace_back(GetMouseCursorKind(), ctrl);
      // The first two looks report the button up, the third to the eighth report it down, and from
      // the ninth on it is up again.
      return ++polls > 2 && polls < 9;
    }
    return false;
  }
  int32_t polls = 0;
  bool ctrl = false;
  std::vector<std::pair<int32_t, bool>> seen;
};

TEST(PickViewRegionTest, WithTheCtrlCursorTheCursorFollowsCtrlOtherwiseItIsTheCross) {
  RegisterProgramTypes();
  ViewPaneSet::InstallHooks();
  Document document;
  // With pane 0 shown alone, any press point answers 0, so the pointer's real position does not
  // matter.
  document.GetViewState()->paneLayout = 0;
  for (int32_t ctrlCursor : {1, 0}) {
    CtrlWindow window;
    ASSERT_NE(window.Open(), nullptr);
    int32_t x1, y1, x2, y2, left, right;
    EXPECT_EQ(PickViewRegion(&window, &document, &x1, &y1, &x2, &y2, &left, &right, ctrlCursor), 0);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 0);
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y1, y2);
    ASSERT_GE(window.seen.size(), 8u);
    for (const auto& [kind, ctrl] : window.seen) {
      EXPECT_EQ(kind, ctrlCursor ? (ctrl ? MOUSE_OWN2 : MOUSE_OWN1) : MOUSE_CROSS) << ctrlCursor << " " << ctrl;
    }
    EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
    window.Close();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
}

}  // namespace pick_view_region_test
}  // namespace
}  // namespace vorlan
