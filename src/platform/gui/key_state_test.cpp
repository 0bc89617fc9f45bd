// The key state's polls and the stop test of long work, with input that
// arrives through the window system's queue as the desktop's does.
#include "platform/gui/key_state.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDevice>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/gui/file_requester.h"
#include "platform/gui/key_state_poller.h"
#include "platform/gui/message_box.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/main_loop.h"
#include "platform/os/prompt.h"
#include "platform/os/thread.h"
#include "platform/math/vector.h"
#include "resources/command_ids.h"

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
// An Escape that stopped nothing reaches its window after the work.
TEST_F(KeyStateTest, TheStopTestSeesEveryEscapeInItsWindowAndTheQuit) {
  enum Input { kTap, kHold, kTapElsewhere, kQuit, kNothing };
  const struct Case {
    Input input;
    bool withWindow;
    bool stops;
    bool reachesItsWindow;  // after the work
  } cases[] = {
      {kTap, true, true, false},   {kHold, true, true, false}, {kTapElsewhere, true, false, true},
      {kTap, false, false, true},  {kQuit, true, true, false}, {kQuit, false, true, false},
      {kNothing, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << c.input << " window " << c.withWindow);
    RecordingWindow& typedInto = c.input == kTapElsewhere ? other : window;
    Activate(typedInto);
    QWidget* to = typedInto.GetHwnd();
    const int before = typedInto.Count("KeyDown 27");
    {
      KeyStatePoller poller;
      if (c.input != kQuit && c.input != kNothing) ArriveKey(to, QEvent::KeyPress, Qt::Key_Escape);
      if (c.input == kTap || c.input == kTapElsewhere) ArriveKey(to, QEvent::KeyRelease, Qt::Key_Escape);
      if (c.input == kQuit) PostQuitMessage();
      EXPECT_EQ(poller.StopRequested(c.withWindow ? &window : nullptr), c.stops);
      EXPECT_EQ(typedInto.Count("KeyDown 27"), before) << "a key reached a window during the work";
      if (c.input == kTap) {
        // The tap is spent: the next step goes on.
        EXPECT_FALSE(KeyStateDown(VK_ESCAPE));
        QThread::msleep(KeyStatePoller::kIntervalMs + 5);
        EXPECT_FALSE(poller.StopRequested(&window));
      }
    }
    Settle();
    EXPECT_EQ(typedInto.Count("KeyDown 27") - before, c.reachesItsWindow ? 1 : 0);
    ArriveKey(to, QEvent::KeyRelease, Qt::Key_Escape);
    QuitFlag = 0;
    Settle();
  }
}

// The window's key presses logged since the entry `from`, as "65 66".
std::string KeyDownsSince(const RecordingWindow& w, size_t from) {
  std::string keys;
  for (size_t i = from; i < w.log.size(); ++i) {
    if (w.log[i].rfind("KeyDown ", 0) != 0) continue;
    keys += (keys.empty() ? "" : " ") + w.log[i].substr(8);
  }
  return keys;
}

void Tap(RecordingWindow& w, int key) {
  ArriveKey(w.GetHwnd(), QEvent::KeyPress, key);
  ArriveKey(w.GetHwnd(), QEvent::KeyRelease, key);
}

// Keys typed during long work wait for its end, as in the keyboard's queue,
// and then reach the window they were typed into, once each, in the order
// typed. The Escape that stopped the work stays with it, a quit drops them,
// a held key's repeats count once, a click stays taken, and a run inside
// another hands its keys on to the outer one.
TEST_F(KeyStateTest, KeysTypedDuringLongWorkReachTheirWindowsAfterItInOrder) {
  enum Stop { kGoesOn, kEscape, kQuit };
  const struct Case {
    const char* what;
    std::function<void()> type;
    Stop stop;
    const char* window;  // its KeyDowns after the work
    const char* other;
  } cases[] = {
      {"three letters", [&] { Tap(window, Qt::Key_C); Tap(window, Qt::Key_A); Tap(window, Qt::Key_B); },
       kGoesOn, "67 65 66", ""},
      {"letters, then the Escape that stops the work",
       [&] { Tap(window, Qt::Key_A); Tap(window, Qt::Key_B); Tap(window, Qt::Key_Escape); }, kEscape, "65 66", ""},
      {"letters, then the quit", [&] { Tap(window, Qt::Key_A); PostQuitMessage(); }, kQuit, "", ""},
      {"a letter into each window", [&] { Tap(window, Qt::Key_A); Tap(other, Qt::Key_B); }, kGoesOn, "65", "66"},
      {"a held key repeating",
       [&] {
         QWindow* to = window.GetHwnd()->windowHandle();
         ArriveKey(window.GetHwnd(), QEvent::KeyPress, Qt::Key_A);
         for (int i = 0; i < 3; ++i) {
           for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
             QWindowSystemInterface::handleKeyEvent(to, type, Qt::Key_A, Qt::NoModifier, QString(), true);
           }
         }
         ArriveKey(window.GetHwnd(), QEvent::KeyRelease, Qt::Key_A);
       },
       kGoesOn, "65", ""},
      {"a click",
       [&] {
         const QPoint at(5, 5);
         QWidget* client = ClientOf(window);
         ArriveMouse(client, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
         ArriveMouse(client, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
       },
       kGoesOn, "", ""},
      {"a letter during a run inside the work",
       [&] {
         KeyStatePoller inner;
         Tap(window, Qt::Key_B);
         EXPECT_FALSE(inner.StopRequested(&window));
       },
       kGoesOn, "66", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Activate(window);
    const size_t windowFrom = window.log.size();
    const size_t otherFrom = other.log.size();
    const int32_t clicks = window.mouseDowns;
    {
      KeyStatePoller poller;
      c.type();
      EXPECT_EQ(poller.StopRequested(&window), c.stop != kGoesOn);
      EXPECT_EQ(KeyDownsSince(window, windowFrom) + KeyDownsSince(other, otherFrom), "")
          << "a key reached a window during the work";
    }
    Settle();
    EXPECT_EQ(KeyDownsSince(window, windowFrom), c.window);
    EXPECT_EQ(KeyDownsSince(other, otherFrom), c.other);
    EXPECT_EQ(window.mouseDowns, clicks);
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

// A window whose L starts long work of its own, as a letter that runs a
// Boolean does: two steps that redraw the window, the stop test after each.
// The work notes whether it stopped.
class WorkingWindow : public RecordingWindow {
 public:
  WorkingWindow() : RecordingWindow(kDrawnTemplate) {}
  int32_t works = 0;
  bool stopped = false;
  int32_t KeyDown(int32_t key) override {
    RecordingWindow::KeyDown(key);
    if (key != 'L') return 1;
    ++works;
    KeyStatePoller poller;
    for (int step = 0; step < 2 && !stopped; ++step) {
      if (step > 0) QThread::msleep(KeyStatePoller::kIntervalMs + 5);
      Invalidate();
      stopped = poller.StopRequested(this);
    }
    return 1;
  }
};

// The keys replayed after long work were counted when they were typed. When a
// replayed L starts new work in its window, an Escape typed into another
// window during the first work stops nothing: it reaches that window after
// the new work, and L runs once.
TEST_F(KeyStateTest, KeysReplayedAfterLongWorkLeaveTheKeyStateAlone) {
  WorkingWindow working;
  ASSERT_NE(working.Open(), nullptr);
  Activate(working);
  const uint32_t escapes = KeyPressCount(VK_ESCAPE);
  const uint32_t ls = KeyPressCount('L');
  {
    KeyStatePoller first;
    Tap(working, Qt::Key_L);
    other.GetHwnd()->activateWindow();
    Tap(other, Qt::Key_Escape);
    EXPECT_FALSE(first.StopRequested(&working)) << "the Escape went to the other window";
    working.GetHwnd()->activateWindow();
    QThread::msleep(KeyStatePoller::kIntervalMs + 5);
    EXPECT_FALSE(first.StopRequested(&working));
    EXPECT_TRUE(working.IsForeground());
  }
  EXPECT_EQ(KeyPressCount(VK_ESCAPE), escapes + 1);
  Settle();
  Settle();
  EXPECT_EQ(working.works, 1);
  EXPECT_FALSE(working.stopped) << "a replayed Escape stopped the work its L started";
  EXPECT_EQ(other.Count("KeyDown 27"), 1);
  EXPECT_EQ(KeyPressCount(VK_ESCAPE), escapes + 1) << "a replayed Escape counted as a press";
  EXPECT_EQ(KeyPressCount('L'), ls + 1);
  EXPECT_FALSE(KeyStateDown('L'));
  working.Close();
}

// A quick Ctrl chord opens a box (Ctrl+O through the accelerators) and Ctrl
// comes up before the box has the focus: the box's loop drops that release,
// as it drops every key of the windows it blocks. When the box closes the key
// state holds Ctrl as the keyboard does, up, so that a following X is a plain
// X; for every kind of box.
TEST_F(KeyStateTest, CtrlLetGoWhileABoxOpensIsUpWhenTheBoxCloses) {
  void* oldUser = nullptr;
  const PromptAnswerer old = SetPromptAnswerer(nullptr, nullptr, &oldUser);
  InstallInteractivePrompt();
  char path[kSelectPathSize] = "";
  Vector colour;
  const struct Case {
    const char* box;
    std::function<void()> open;
    int closeKey;
  } cases[] = {
      {"file requester", [&] { SystemFileRequester(path, kOpenFilterBase + 1, nullptr, &window); }, Qt::Key_Escape},
      {"message box", [&] { MessageBoxText("Opened", PROMPT_OK, &window); }, Qt::Key_Return},
      {"colour chooser", [&] { window.ChooseColor(&colour); }, Qt::Key_Escape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    Activate(window);
    int32_t opened = 0;
    window.onCommand = [&](int32_t id) {
      if (id == command_ids::kOpen) {
        ++opened;
        c.open();
      }
      return 1;
    };
    QWindow* main = window.GetHwnd()->windowHandle();
    QWindowSystemInterface::handleKeyEvent(main, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    Settle();
    ASSERT_TRUE(KeyStateDown(VK_CONTROL));
    // Once the box shows: Ctrl's release still goes to the main window, then
    // the box's key closes it.
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box || !box->isVisible()) return;
      hand.stop();
      QWindowSystemInterface::handleKeyEvent(main, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
      ArriveKey(box, QEvent::KeyPress, c.closeKey);
      ArriveKey(box, QEvent::KeyRelease, c.closeKey);
    });
    hand.start(10);
    // The press that opens the box runs its loop: given now, from a timer.
    QTimer::singleShot(0, [main] {
      QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
          main, QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier);
    });
    bool fired = false;
    {
      LoopWatchdog watchdog;
      ServeUntil([&] { return opened == 1 && !QApplication::activeModalWidget(); });
      fired = watchdog.Fired();
    }
    EXPECT_FALSE(fired) << "the box did not close";
    ArriveKey(window.GetHwnd(), QEvent::KeyRelease, Qt::Key_O);
    Settle();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(KeyStateDown(VK_CONTROL)) << "Ctrl stays held after the box";
    window.onCommand = nullptr;
    QuitFlag = 0;
  }
  SetPromptAnswerer(old, oldUser);
}

}  // namespace key_state_test
}  // namespace
}  // namespace vorlan
