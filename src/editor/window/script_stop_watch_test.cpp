// The stop watch of scripts on the interface thread: its looks take the input
// that arrived through the window system away from the windows, yet the keys
// and buttons stay known.
#include "editor/window/script_stop_watch.h"

#include <gtest/gtest.h>

#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/gui/window_test_support.h"
#include "script/script_stop.h"

namespace vorlan {
namespace {
namespace script_stop_watch_test {

class ScriptStopWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuitFlag = 0;
    ClearKeyState();
    ASSERT_NE(window.Open(), nullptr);
    window.GetHwnd()->activateWindow();
    Settle();
    client = ClientOf(window);
    InstallScriptStopWatch();
  }
  void TearDown() override {
    RemoveScriptStopWatch();
    window.Close();
    Settle();
    ClearKeyState();
  }
  // One check of a script that runs on this thread, as its byte-code loop makes it.
  static int32_t ScriptCheck() {
    ScriptRunMark run;
    return ScriptStopWanted();
  }

  RecordingWindow window{kDrawnTemplate};
  QWidget* client = nullptr;
};

TEST_F(ScriptStopWatchTest, AButtonReleasedDuringAScriptsCheckIsSeenReleased) {
  const QPoint at(10, 10);
  ArriveMouse(client, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Settle();
  ASSERT_TRUE(KeyStateDown(1));
  ASSERT_EQ(window.mouseDowns, 1);
  // The hand lets go while the script runs: the check takes the release.
  ArriveMouse(client, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  ArriveKey(window.GetHwnd(), QEvent::KeyPress, Qt::Key_A);
  EXPECT_EQ(ScriptCheck(), 0);
  EXPECT_FALSE(KeyStateDown(1)) << "the released button stays down";
  EXPECT_TRUE(KeyStateDown('A'));
  EXPECT_EQ(window.Count("KeyDown"), 0);
  ArriveKey(window.GetHwnd(), QEvent::KeyRelease, Qt::Key_A);
  Settle();
  EXPECT_FALSE(KeyStateDown('A'));
}

}  // namespace script_stop_watch_test
}  // namespace
}  // namespace vorlan
