// The main window's single keys as the user types them on a real X server
// (xdotool): a menu left with Escape, whether opened by a click or by Alt and
// its letter, leaves the letters of the menu titles to their commands. Runs
// under Xvfb in the x11 pass of `make test`, skips elsewhere.
#include <QApplication>
#include <QElapsedTimer>
#include <functional>
#include <string>

#include "editor/window/editor_commands.h"
#include "editor/window/hand_test_support.h"
#include "editor/window/main_window_commands_test_support.h"
#include "platform/gui/key_state.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/gui/window_test_support.h"

namespace vorlan::testing {
namespace {
namespace editor_keys_test {

class SingleKeysX11Test : public MainWindowCommandTest {
 protected:
  void SetUp() override {
    MainWindowCommandTest::SetUp();
    if (!OnXServer()) GTEST_SKIP() << "needs the xcb platform and xdotool";
    RegisterEditorCommands();
    window.scriptedInput = false;
    ClearKeyState();
    window.GetHwnd()->activateWindow();
    ASSERT_TRUE(ServeUntil([this] { return window.GetHwnd()->isActiveWindow(); }));
  }
  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (OnXServer()) XdoTool("keyup alt keyup Escape mouseup 1");
    Settle();
    ClearKeyState();
    MainWindowCommandTest::TearDown();
  }
  // Main-loop steps, as the program runs them, until done answers true; false
  // after 3 s.
  static bool StepUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > 3000) return false;
      Settle();
    }
    return true;
  }
  void ClickView() {
    QWidget* client = ClientOf(window);
    const QPoint at(client->width() / 2, client->height() / 2);
    ASSERT_TRUE(ClickViewByHand(window, at)) << "the click did not come, or its drag did not end";
  }
  bool ToolIs(int32_t mode) { return document->GetToolMode() == mode; }
};

TEST_F(SingleKeysX11Test, TitleLettersRunTheirCommandsAfterAMenuWasLeftWithEscape) {
  // The letters of the titles Objects, Render, Tools, Edit and Window, and P,
  // which is no title's letter.
  const struct Key {
    const char* key;
    std::function<bool()> ran;
  } keys[] = {
      {"o", [this] { return ToolIs(1); }},  // Object
      {"r", [this] { return ToolIs(2); }},  // Object Axis
      {"t", [this] { return ToolIs(3); }},  // Texture
      {"e", [this] { return ToolIs(6); }},  // Edges
      {"w", [this] { return document->GetAxisLocks(document->GetEditAction())->world == 1; }},
      {"p", [this] { return ToolIs(5); }},  // Points
  };
  for (MenuHand hand : {MenuHand::kClick, MenuHand::kAltLetter}) {
    SCOPED_TRACE(hand == MenuHand::kClick ? "File opened by a click" : "File opened by Alt+F");
    document->SetToolMode(TOOL_CAMERA);
    document->GetAxisLocks(document->GetEditAction())->world = 0;
    ClickView();
    ASSERT_TRUE(OpenMenuByHand(window, 0, hand));
    ASSERT_TRUE(EscapeByHand());
    ClickView();
    for (const Key& k : keys) {
      XdoTool(std::string("key ") + k.key);
      StepUntil([&] { return MenuPopupOpen() || k.ran(); });
      EXPECT_FALSE(MenuPopupOpen()) << k.key << " opened a menu";
      EXPECT_TRUE(k.ran()) << k.key << " did not run its command";
      while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
  }
}

}  // namespace editor_keys_test
}  // namespace
}  // namespace vorlan::testing
