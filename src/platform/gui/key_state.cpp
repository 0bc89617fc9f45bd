#include "platform/gui/key_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <bitset>
#include <chrono>

#include "platform/gui/dialog_window.h"
#include "platform/gui/modal_stack.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/main_loop.h"
#include "platform/os/message_ring.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

constexpr int32_t kKeys = 256;
std::bitset<kKeys> down;
uint32_t presses[kKeys] = {};

void Set(int32_t key, bool isDown) {
  if (key <= 0 || key >= kKeys) return;
  if (isDown) ++presses[key];
  down[size_t(key)] = isDown;
}

int32_t ButtonKey(Qt::MouseButton button) {
  if (button == Qt::LeftButton) return 1;
  if (button == Qt::RightButton) return 2;
  return 0;
}

class KeyStateFilter : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    TrackKeyState(e);
    return false;
  }
};

KeyStateFilter* filter = nullptr;

// First in line while a poll runs: every input event ends in the key state.
// A modal loop that starts inside the pass (a box a worker queued) is not the
// poller's: its input goes to it, or nobody could answer it and the polling
// loop would wait on it for ever.
class InputTaker : public QObject {
 public:
  InputTaker(PollOtherEvent other, void* user) : other_(other), user_(user) {
    depth_ = GetModalStack().Depth();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      modal_ = QApplication::activeModalWidget();
      popup_ = QApplication::activePopupWidget();
    }
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (InDeeperLoop()) return false;
    if (!e->isInputEvent()) return other_ && other_(user_, receiver, e);
    TrackKeyState(e);
    return true;
  }

 private:
  bool InDeeperLoop() const {
    if (GetModalStack().Depth() > depth_) return true;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* popup = QApplication::activePopupWidget();
    return (modal && modal != modal_) || (popup && popup != popup_);
  }

  PollOtherEvent other_;
  void* user_;
  int32_t depth_ = 0;
  QWidget* modal_ = nullptr;
  QWidget* popup_ = nullptr;
};

}  // namespace

void InstallKeyState() {
  QCoreApplication* app = QCoreApplication::instance();
  if (filter || !app) return;
  filter = new KeyStateFilter;
  filter->setParent(app);
  app->installEventFilter(filter);
  QObject::connect(filter, &QObject::destroyed, [] { filter = nullptr; });
}

void TrackKeyState(const QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<const QKeyEvent*>(e);
      if (key->isAutoRepeat()) break;
      const bool keypad = (key->modifiers() & Qt::KeypadModifier) != 0;
      Set(VirtualKeyFromQt(key->key(), keypad), e->type() == QEvent::KeyPress);
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      Set(ButtonKey(static_cast<const QMouseEvent*>(e)->button()), true);
      break;
    case QEvent::MouseButtonRelease:
      Set(ButtonKey(static_cast<const QMouseEvent*>(e)->button()), false);
      break;
    case QEvent::ApplicationDeactivate:
      ClearKeyState();
      break;
    default:
      break;
  }
}

bool KeyStateDown(int32_t key) { return key > 0 && key < kKeys && down[size_t(key)]; }

void ClearKeyState() { down.reset(); }

uint32_t KeyPressCount(int32_t key) { return key > 0 && key < kKeys ? presses[key] : 0; }

void PollKeyState() { PollKeyState(nullptr, nullptr); }

void PollKeyState(PollOtherEvent other, void* user) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  InputTaker taker(other, user);
  app->installEventFilter(&taker);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  app->removeEventFilter(&taker);
}

void WaitOnKeyState() {
  ResetMessageRing();
  PollKeyState();
  QThread::msleep(1);
}

namespace {

// While long work polls, its waits on workers (Thread::Wait on this thread)
// poll too. Their own pass excludes input, and a window system that was
// passed over so (X11) serves the queued input again only when the desktop
// sends more: a tap made during a preview would wait for the end of the run.
int32_t pollers = 0;
WaitPumpHook pumpBefore = nullptr;

void PollWhileWaiting() { PollKeyState(); }

}  // namespace

KeyStatePoller::KeyStatePoller() : escapes_(KeyPressCount(VK_ESCAPE)) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  pumping_ = true;
  // The loop's own pump first, so that it cannot replace this one later.
  InstallMainLoop();
  if (pollers++ == 0) pumpBefore = SetWaitPumpHook(&PollWhileWaiting);
}

KeyStatePoller::~KeyStatePoller() {
  if (pumping_ && --pollers == 0) SetWaitPumpHook(pumpBefore);
}

void KeyStatePoller::Poll() {
  using namespace std::chrono;
  const int64_t now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  if (polled_ && now - last_ < kIntervalMs) return;
  polled_ = true;
  last_ = now;
  PollKeyState();
}

bool KeyStatePoller::StopRequested(DialogWindow* window) {
  Poll();
  const uint32_t escapes = KeyPressCount(VK_ESCAPE);
  const bool tapped = escapes != escapes_;
  escapes_ = escapes;
  if (QuitFlag) return true;
  if (!window) return false;
  // Held: the window's own answer, which counts Escape only while it is in front.
  return (tapped && window->IsForeground()) || window->IsKeyDown(VK_ESCAPE);
}

}  // namespace vorlan
