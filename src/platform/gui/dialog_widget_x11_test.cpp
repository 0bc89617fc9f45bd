// The menu bar and the keyboard as the user has them on a real X server
// (xdotool types through XTEST): once a menu is left, the window's letters are
// its own again, whichever way the menu was left. Runs under Xvfb in the x11
// pass of `make test`, skips elsewhere.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/gui/window_test_support.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {
namespace dialog_widget_x11_test {

// The main window's template: its menu bar has the titles File, Edit, View,
// Objects, Tools, Render, Window and Help, each with its letter.
constexpr int32_t kMenuTemplate = 182;
constexpr int kFile = 0;
constexpr int kView = 2;

bool Logged(const RecordingWindow& window, const std::string& entry) {
  return std::find(window.log.begin(), window.log.end(), entry) != window.log.end();
}

bool Key(const std::string& keys) { return XdoTool("key " + keys); }


class MenuKeyboardX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnXServer()) GTEST_SKIP() << "needs the xcb platform and xdotool";
    ASSERT_NE(other.Open(), nullptr);
  }
  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (OnXServer()) XdoTool("keyup alt keyup Escape");
    Settle();
  }

  // A window of the menu template, shown and holding the X input focus.
  static std::unique_ptr<RecordingWindow> OpenMenuWindow() {
    auto window = std::make_unique<RecordingWindow>(kMenuTemplate);
    if (!window->Open()) return nullptr;
    if (!ServeUntil([&] { return window->GetHwnd()->windowHandle()->isExposed(); })) return nullptr;
    if (!FocusByHand(*window)) return nullptr;
    return window;
  }
  static bool ClickView(RecordingWindow& window) {
    ClientArea* client = ClientOf(window);
    const int32_t before = window.mouseDowns;
    ClickByHand(window, client, QPoint(client->width() / 2, client->height() / 2));
    return ServeUntil([&] { return window.mouseDowns > before; });
  }

  RecordingWindow other{kDrawnTemplate};
};

TEST_F(MenuKeyboardX11Test, LettersReachTheWindowAfterAMenuWasLeft) {
  using Window = RecordingWindow;
  const struct Case {
    const char* how;
    std::function<bool(Window&)> leave;
  } cases[] = {
      {"a click into the view, a click on File, Escape, a click into the view",
       [](Window& w) {
         return ClickView(w) && OpenMenuByHand(w, kFile, MenuHand::kClick) && EscapeByHand() && ClickView(w);
       }},
      {"a click into the view, Alt+F, Escape, a click into the view",
       [](Window& w) {
         return ClickView(w) && OpenMenuByHand(w, kFile, MenuHand::kAltLetter) && EscapeByHand() && ClickView(w);
       }},
      {"a click into the view, Alt+F, Escape, another window and back",
       [this](Window& w) {
         return ClickView(w) && OpenMenuByHand(w, kFile, MenuHand::kAltLetter) && EscapeByHand() && FocusByHand(other) &&
                FocusByHand(w);
       }},
      // A window nobody clicked into yet.
      {"a click on File, Escape twice",
       [](Window& w) { return OpenMenuByHand(w, kFile, MenuHand::kClick) && EscapeByHand() && EscapeByHand(); }},
      {"Alt alone, twice", [](Window&) { return Key("alt") && Key("alt"); }},
  };
  // The letters of the titles, and one that names none.
  const char* const letters = "fevotrwhp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::unique_ptr<Window> window = OpenMenuWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(c.leave(*window));
    Settle();
    for (const char* l = letters; *l; ++l) {
      const std::string want = "KeyDown " + std::to_string(VK_A + (*l - 'a'));
      Key(std::string(1, *l));
      ServeUntil([&] { return MenuPopupOpen() || Logged(*window, want); });
      EXPECT_FALSE(MenuPopupOpen()) << "the key " << *l << " opened a menu";
      EXPECT_TRUE(Logged(*window, want)) << "the key " << *l << " did not reach the window";
      while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    // The accelerators, too.
    Key("ctrl+n");
    EXPECT_TRUE(ServeUntil([&] { return window->Count("Command " + std::to_string(command_ids::kNew)) == 1; }));
  }
}

TEST_F(MenuKeyboardX11Test, MenusStillOpenByLetterAndByClick) {
  std::unique_ptr<RecordingWindow> window = OpenMenuWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ClickView(*window));
  QMenu* view = DialogWidget::Of(window->GetHwnd())->MenuBar()->actions().at(kView)->menu();
  // Alt+V opens View; Escape leaves the titles to walk, where V is View's
  // letter again, as in every menu bar; a second Escape ends the walk.
  ASSERT_TRUE(OpenMenuByHand(*window, kView, MenuHand::kAltLetter));
  ASSERT_TRUE(EscapeByHand());
  Key("v");
  EXPECT_TRUE(ServeUntil([&] { return QApplication::activePopupWidget() == view; }));
  ASSERT_TRUE(EscapeByHand());
  Key("Escape");
  Settle();
  EXPECT_TRUE(OpenMenuByHand(*window, kFile, MenuHand::kClick));
  ASSERT_TRUE(EscapeByHand());
  EXPECT_EQ(window->Count("KeyDown"), 0);
}

}  // namespace dialog_widget_x11_test
}  // namespace
}  // namespace vorlan
