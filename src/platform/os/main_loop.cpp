#include "platform/os/main_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <chrono>

#include "platform/gui/key_state.h"
#include "platform/os/event_list.h"
#include "platform/os/hand_over.h"
#include "platform/os/hook.h"
#include "platform/os/message_ring.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

constexpr int kTickMs = 250;
constexpr int64_t kBubbleHelpMs = 800;

Hook<BubbleHelpCheckHook> bubbleHelpCheck;
// The tick's memory: whether one runs (ticks do not nest) and when it last checked.
constexpr int64_t kNeverChecked = INT64_MIN / 2;
bool tickRunning = false;
int64_t lastCheck = kNeverChecked;
Hook<KeyTranslateHook> keyTranslate;

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

class QuitEvent : public QEvent {
 public:
  QuitEvent(Type type, bool again) : QEvent(type), again(again) {}
  const bool again;
};

// Lives on the application object: filters input, receives the quit event and
// owns the tick timer.
class LoopAgent : public QObject {
 public:
  explicit LoopAgent(QObject* parent) : QObject(parent), quitType_(QEvent::registerEventType()) {
    timer.setInterval(kTickMs);
    QObject::connect(&timer, &QTimer::timeout, [] { TimerTick(); });
  }

  void PostQuit(bool again = false) {
    QCoreApplication::postEvent(this, new QuitEvent(QEvent::Type(quitType_), again));
  }

  bool swallowInput = false;
  QTimer timer;

 protected:
  bool event(QEvent* e) override {
    if (e->type() != quitType_) return QObject::event(e);
    QuitFlag = 1;
    // Once more, so that a loop waiting further up wakes; that copy is the last.
    if (!static_cast<QuitEvent*>(e)->again) PostQuit(true);
    return true;
  }

  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (!IsUserInput(e->type())) return false;
    if (swallowInput) return true;
    if (e->type() == QEvent::KeyPress) {
      return keyTranslate.CallOr(false, receiver, e);
    }
    return false;
  }

 private:
  int quitType_;
};

QPointer<LoopAgent> agent;

bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Thread::Wait on the GUI thread: keep windows painted and posted work flowing.
// Long work that polls for Escape polls in its waits too: a pass without input
// leaves it with X11, which serves it again only when more input arrives, so a
// tap made during a preview would be seen after the run.
void PumpWhileWaiting() {
  if (!QCoreApplication::instance()) return;
  if (LongWorkPolls()) {
    PollKeyState();
  } else {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
}

LoopAgent* Agent() {
  if (!agent && OnGuiThread()) {
    agent = new LoopAgent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(agent);
    SetWaitPumpHook(PumpWhileWaiting);
  }
  return agent;
}

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void InstallMainLoop() { Agent(); }

int32_t MainLoopStep() {
  if (QuitFlag) return 1;
  LoopAgent* loop = Agent();
  if (!loop) return QuitFlag;
  loop->swallowInput = false;

  DeliverEvents();
  if (QuitFlag) return 1;
  DeliverQueuedMessages();
  if (QuitFlag) return 1;

  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // Objects released with deleteLater go now; no event loop runs exec() here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  DispatchHandOvers();
  if (QuitFlag) return 1;

  DeliverEvents();
  if (QuitFlag) return 1;
  DeliverQueuedMessages();
  return QuitFlag;
}

void PostQuitMessage() {
  if (LoopAgent* loop = Agent()) {
    loop->PostQuit();
  } else {
    QuitFlag = 1;
  }
}

int32_t DrainMessages() {
  if (QuitFlag) return 1;
  LoopAgent* loop = Agent();
  if (!loop) return QuitFlag;
  loop->swallowInput = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return QuitFlag;
}

int32_t PumpPaintMessages(QWidget*) {
  if (QuitFlag) return 1;
  if (OnGuiThread()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return QuitFlag ? 1 : 0;
}

void TimerTick() { TimerTickAt(SteadyMs()); }

void TimerTickAt(int64_t nowMs) {
  if (tickRunning) return;
  tickRunning = true;
  if (nowMs - lastCheck > kBubbleHelpMs) {
    lastCheck = nowMs;
    bubbleHelpCheck.Call();
  }
  tickRunning = false;
}

void ResetTimerTick() { lastCheck = kNeverChecked; }

int32_t StartTickTimer() {
  LoopAgent* loop = Agent();
  if (!loop) return 0;
  loop->timer.start();
  return 1;
}

void StopTickTimer() {
  if (agent) agent->timer.stop();
}

BubbleHelpCheckHook SetBubbleHelpCheckHook(BubbleHelpCheckHook hook) {
  return bubbleHelpCheck.Set(hook);
}

KeyTranslateHook SetKeyTranslateHook(KeyTranslateHook hook) { return keyTranslate.Set(hook); }

}  // namespace vorlan
