// The key state's polls and the stop test of long work, with input that
// arrives through the window system's queue as the desktop's does.
#include "platform/gui/key_state.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDevice>
#include <QMessageBox>
#include <QTimer>

#include "platform/gui/message_box.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/main_loop.h"
#include "platform/os/prompt.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {
namespace key_state_test {

class KeyStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuitFlag = 0;
    ClearKeyState();
    ASSERT_NE(window.Open(), nullptr);
    ASSERT_NE(other.Open(), nullptr);
    Activate(window);
  }
  void TearDown() override {
    window.Close();
    other.Close();
    Settle();
    ClearKeyState();
    QuitFlag = 0;
  }
  static void Activate(RecordingWindow& w) {
    w.GetHwnd()->activateWindow();
    Settle();
  }

  RecordingWindow window{kDrawnTemplate};
  RecordingWindow other{kDrawnTemplate};
};

// Long work asks between its steps. A tap that one poll lets in whole (the
// press and the release together) leaves the key up, yet it stops the work;
// so does a hold. Escape counts in the work's window only; the quit always.
TEST_F(KeyStateTest, TheStopTestSeesEveryEscapeInItsWindowAndTheQuit) {
  enum Input { kTap, kHold, kTapElsewhere, kQuit, kNothing };
  const struct Case {
    Input input;
    bool withWindow;
    bool stops;
  } cases[] = {
      {kTap, true, true},           {kHold, true, true}, {kTapElsewhere, true, false},
      {kTap, false, false},         {kQuit, true, true}, {kQuit, false, true},
      {kNothing, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << c.input << " window " << c.withWindow);
    Activate(c.input == kTapElsewhere ? other : window);
    KeyStatePoller poller;
    QWidget* to = (c.input == kTapElsewhere ? other : window).GetHwnd();
    if (c.input != kQuit && c.input != kNothing) ArriveKey(to, QEvent::KeyPress, Qt::Key_Escape);
    if (c.input == kTap || c.input == kTapElsewhere) ArriveKey(to, QEvent::KeyRelease, Qt::Key_Escape);
    if (c.input == kQuit) PostQuitMessage();
    EXPECT_EQ(poller.StopRequested(c.withWindow ? &window : nullptr), c.stops);
    EXPECT_EQ(window.Count("KeyDown") + other.Count("KeyDown"), 0) << "a key reached a window";
    if (c.input == kTap) {
      // The tap is spent: the next step goes on.
      EXPECT_FALSE(KeyStateDown(VK_ESCAPE));
      QThread::msleep(KeyStatePoller::kIntervalMs + 5);
      EXPECT_FALSE(poller.StopRequested(&window));
    }
    Settle();
    ArriveKey(to, QEvent::KeyRelease, Qt::Key_Escape);
    QuitFlag = 0;
    Settle();
  }
}

// Long work that waits on a worker (a preview's render threads) polls while
// it waits: a tap queued meanwhile is seen at the next test, not after the
// run. The wait's own pass leaves input aside, and X11 (like the queue of the
// test platform) serves what it passed over only when more input comes.
TEST_F(KeyStateTest, ATapDuringAWaitOnAWorkerStopsTheWork) {
  // The desktop's side: a tap arrives from another thread while this one waits.
  class Worker : public Thread {
   public:
    QWindow* to = nullptr;
    int32_t Main() override {
      QThread::msleep(30);
      for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(to, type, Qt::Key_Escape,
                                                                                             Qt::NoModifier);
      }
      QThread::msleep(120);
      return 0;
    }
  };
  InitThreads();  // this thread is the one whose waits pump
  QInputDevice::primaryKeyboard();  // made here, not by the worker's first key
  KeyStatePoller poller;
  EXPECT_FALSE(poller.StopRequested(&window));
  Worker worker;
  worker.to = window.GetHwnd()->windowHandle();
  ASSERT_EQ(worker.Start(true, 0), 1);
  worker.Wait();
  QThread::msleep(KeyStatePoller::kIntervalMs + 5);
  EXPECT_TRUE(poller.StopRequested(&window));
  EXPECT_EQ(window.Count("KeyDown"), 0);
}

// A box that opens inside a poll (a worker's report queued to the interface
// thread) gets its key or click, is answered, and the polling loop goes on
// taking input into the key state.
TEST_F(KeyStateTest, ABoxOpenedInsideAPollIsAnsweredAndThePollGoesOn) {
  void* oldUser = nullptr;
  const PromptAnswerer old = SetPromptAnswerer(nullptr, nullptr, &oldUser);
  InstallInteractivePrompt();
  enum Answer { kReturn, kClickNo };
  for (const Answer how : {kReturn, kClickNo}) {
    SCOPED_TRACE(how == kReturn ? "Return" : "click on No");
    QObject context;
    int32_t answer = 0;
    QMetaObject::invokeMethod(
        &context, [&answer] { answer = MessageBoxText("Batch done", PROMPT_YESNO); }, Qt::QueuedConnection);
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      answerer.stop();
      box->setDefaultButton(QMessageBox::Yes);
      if (how == kReturn) {
        ArriveKey(box, QEvent::KeyPress, Qt::Key_Return);
        ArriveKey(box, QEvent::KeyRelease, Qt::Key_Return);
      } else {
        QAbstractButton* no = box->button(QMessageBox::No);
        const QPoint centre = no->rect().center();
        ArriveMouse(no, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        ArriveMouse(no, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
      }
    });
    answerer.start(20);
    bool fired = false;
    {
      LoopWatchdog watchdog;
      PollKeyState();
      fired = watchdog.Fired();
    }
    EXPECT_FALSE(fired) << "the box got no input";
    EXPECT_EQ(answer, how == kReturn ? ANSWER_YES : ANSWER_NO);
    EXPECT_FALSE(KeyStateDown(VK_RETURN));
    // The poll takes input again.
    Activate(window);
    ArriveKey(window.GetHwnd(), QEvent::KeyPress, Qt::Key_A);
    PollKeyState();
    EXPECT_TRUE(KeyStateDown('A'));
    EXPECT_EQ(window.Count("KeyDown"), 0);
    ArriveKey(window.GetHwnd(), QEvent::KeyRelease, Qt::Key_A);
    PollKeyState();
    QuitFlag = 0;
  }
  SetPromptAnswerer(old, oldUser);
}

}  // namespace key_state_test
}  // namespace
}  // namespace vorlan
