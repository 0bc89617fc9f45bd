// Keys typed on a real X server (xdotool) while long work runs in a window:
// they reach the window after the work, in the order typed; the Escape that
// stopped it does not; a box opened during it is answered by hand. And Ctrl
// after a quick chord that opens a box. Runs under Xvfb in the x11 pass of
// `make test`, skips elsewhere.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <string>
#include <thread>

#include "platform/gui/file_requester.h"
#include "platform/gui/key_state_poller.h"
#include "platform/gui/message_box.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/prompt.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {
namespace key_state_x11_test {

// The window's key presses logged since the entry `from`, as "65 66".
std::string KeyDownsSince(const RecordingWindow& w, size_t from) {
  std::string keys;
  for (size_t i = from; i < w.log.size(); ++i) {
    if (w.log[i].rfind("KeyDown ", 0) == 0) keys += (keys.empty() ? "" : " ") + w.log[i].substr(8);
  }
  return keys;
}

class LongWorkKeysX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnXServer()) GTEST_SKIP() << "needs the xcb platform and xdotool";
    QuitFlag = 0;
    ClearKeyState();
    ASSERT_NE(window.Open(), nullptr);
    ASSERT_TRUE(ServeUntil([this] { return window.GetHwnd()->windowHandle()->isExposed(); }));
    ASSERT_TRUE(FocusByHand(window));
    from = window.log.size();
  }
  void TearDown() override {
    if (OnXServer()) XdoTool("keyup Escape keyup Return");
    window.Close();
    Settle();
    ClearKeyState();
    QuitFlag = 0;
  }

  // Long work in the window: steps of a millisecond with the stop test between
  // them, until it stops or the hand is done and 300 ms more have passed (what
  // it typed is taken by then). True when stopped. No key reaches the window
  // meanwhile.
  bool Work(const HandAtWork& hand) {
    bool stopped = false;
    {
      KeyStatePoller poller;
      QElapsedTimer after;
      LoopWatchdog watchdog(10000);
      while (!stopped && !(after.isValid() && after.elapsed() > 300)) {
        stopped = poller.StopRequested(&window);
        QThread::msleep(1);
        if (hand.Done() && !after.isValid()) after.start();
      }
      EXPECT_FALSE(watchdog.Fired());
    }
    EXPECT_EQ(KeyDownsSince(window, from), "") << "a key reached the window during the work";
    return stopped;
  }
  bool Arrived(const std::string& keys) {
    ServeUntil([&] { return KeyDownsSince(window, from) == keys; });
    Settle();
    return KeyDownsSince(window, from) == keys;
  }

  RecordingWindow window{kDrawnTemplate};
  size_t from = 0;
};

TEST_F(LongWorkKeysX11Test, LettersTypedDuringTheWorkArriveAfterItInOrder) {
  const uint32_t presses = KeyPressCount('A');
  HandAtWork hand([] { XdoTool("key c a b"); });
  EXPECT_FALSE(Work(hand));
  EXPECT_EQ(KeyPressCount('A'), presses + 1) << "the keys came after the work";
  EXPECT_TRUE(Arrived("67 65 66")) << KeyDownsSince(window, from);
}

TEST_F(LongWorkKeysX11Test, TheEscapeThatStopsTheWorkStaysWithIt) {
  HandAtWork hand([] { XdoTool("key a b Escape"); });
  EXPECT_TRUE(Work(hand));
  EXPECT_TRUE(Arrived("65 66")) << KeyDownsSince(window, from);
}

// A worker's question during the work: its box takes Return by hand, and a
// letter typed after it waits for the end of the work.
TEST_F(LongWorkKeysX11Test, ABoxOpenedDuringTheWorkIsAnsweredByHand) {
  void* oldUser = nullptr;
  const PromptAnswerer old = SetPromptAnswerer(nullptr, nullptr, &oldUser);
  InstallInteractivePrompt();
  std::atomic<WId> box{0};
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!shown || !shown->isVisible() || box) return;
    shown->setDefaultButton(QMessageBox::Yes);
    box = shown->winId();
  });
  watch.start(10);
  std::atomic<int32_t> answer{0};
  std::thread worker([&answer] { answer = MessageBoxText("Go on?", PROMPT_YESNO); });
  const WId main = window.GetHwnd()->winId();
  HandAtWork hand([&] {
    QElapsedTimer waited;
    waited.start();
    while (!box && waited.elapsed() < 3000) QThread::msleep(10);
    XdoTool("windowfocus --sync " + std::to_string(box) + " key Return");
    while (!answer && waited.elapsed() < 5000) QThread::msleep(10);
    XdoTool("windowfocus --sync " + std::to_string(main) + " key a");
  });
  EXPECT_FALSE(Work(hand));
  worker.join();
  EXPECT_EQ(answer.load(), ANSWER_YES);
  EXPECT_TRUE(Arrived("65")) << KeyDownsSince(window, from);
  SetPromptAnswerer(old, oldUser);
}

using ChordX11Test = LongWorkKeysX11Test;

// Ctrl+O typed quickly (a millisecond between the keys) opens the file
// requester through the accelerators; Escape closes it. Ctrl, let go while
// the box opened, is up for the program once the box has closed, each time.
TEST_F(ChordX11Test, CtrlOfAQuickChordThatOpensABoxIsUpAfterIt) {
  char path[kSelectPathSize] = "";
  int opened = 0;
  window.onCommand = [&](int32_t id) {
    if (id != command_ids::kOpen) return 1;
    ++opened;
    path[0] = 0;
    SystemFileRequester(path, kOpenFilterBase + 1, nullptr, &window);
    return 1;
  };
  std::atomic<WId> box{0};
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* shown = QApplication::activeModalWidget();
    if (shown && shown->isVisible() && !box) box = shown->winId();
  });
  watch.start(10);
  for (int chord = 1; chord <= 5; ++chord) {
    SCOPED_TRACE(chord);
    ASSERT_TRUE(FocusByHand(window));
    box = 0;
    bool fired = false;
    {
      HandAtWork hand([&] {
        XdoTool("keydown --delay 1 ctrl key --delay 1 o keyup --delay 1 ctrl");
        QElapsedTimer waited;
        waited.start();
        while (!box && waited.elapsed() < 3000) QThread::msleep(10);
        XdoTool("windowfocus --sync " + std::to_string(box) + " key Escape");
      });
      LoopWatchdog watchdog(10000);
      ServeUntil([&] { return opened == chord && hand.Done() && !QApplication::activeModalWidget(); });
      fired = watchdog.Fired();
    }
    EXPECT_FALSE(fired) << "the box did not close";
    Settle();
    EXPECT_EQ(opened, chord);
    EXPECT_FALSE(KeyStateDown(VK_CONTROL)) << "Ctrl stays held after the box";
    QuitFlag = 0;
  }
  window.onCommand = nullptr;
}

}  // namespace key_state_x11_test
}  // namespace
}  // namespace vorlan
