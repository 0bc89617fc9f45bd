#include "editor/window/script_stop_watch.h"

#include <time.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

#include "platform/gui/dialog_window.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/thread.h"
#include "scene/documents/application.h"
#include "script/script_stop.h"

namespace vorlan {
namespace {

// How often a run looks at the events: a stop comes within a fraction of a
// second, and a script loses little time to the looks.
constexpr int64_t kLookMs = 50;

int64_t CoarseMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class StopWatch : public QObject {
 public:
  // A stop stands until the user's next key or button press: every script
  // the same command runs (a shader pixel by pixel, a track frame by frame)
  // stops with the first.
  bool standing = false;
  bool looking = false;
  int64_t lastLook = 0;
  ScriptStopPoll previous = nullptr;
  ScriptRunHook previousRunHook = nullptr;
  // Each run is long work: the keys its looks take reach their windows after
  // it (a run inside another hands them on to that one).
  std::vector<std::unique_ptr<LongWorkKeys>> runs;
  // Escape's presses when the runs began or were last looked at.
  uint32_t escapes = 0;

  void Defer(QObject* window) {
    deferred_.emplace_back(window);
    if (!closeTimer_) {
      closeTimer_ = true;
      QTimer::singleShot(kLookMs, this, [this] { CloseDeferred(); });
    }
  }

 protected:
  // A look's input is the key state's poll's; this sees what runs between looks.
  bool eventFilter(QObject*, QEvent* e) override {
    if (looking || IsReplayedKey(e)) return false;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) standing = false;
    return false;
  }

 public:
  // During a look, the events other than input.
  static bool LookAt(void* user, QObject* receiver, QEvent* e) {
    if (e->type() != QEvent::Close) return false;
    // Closing a window now would free what the script works on: it closes
    // once the script has stopped; the main window's close stops it.
    auto* w = static_cast<StopWatch*>(user);
    e->ignore();
    w->Defer(receiver);
    if (IsMainWindow(receiver)) w->standing = true;
    return true;
  }

 private:
  static bool IsMainWindow(QObject* receiver);

  void CloseDeferred() {
    closeTimer_ = false;
    if (ScriptRunsOnThisThread()) {
      closeTimer_ = true;
      QTimer::singleShot(kLookMs, this, [this] { CloseDeferred(); });
      return;
    }
    std::vector<QPointer<QObject>> windows;
    windows.swap(deferred_);
    // A window's close reaches the window system's side first, then its widget.
    for (const QPointer<QObject>& window : windows) {
      if (auto* widget = qobject_cast<QWidget*>(window.data())) widget->close();
      else if (auto* handle = qobject_cast<QWindow*>(window.data())) handle->close();
    }
  }

  std::vector<QPointer<QObject>> deferred_;
  bool closeTimer_ = false;
};

bool StopWatch::IsMainWindow(QObject* receiver) {
  Application* application = GetApplication();
  QWidget* widget = application && application->mainWindow ? application->mainWindow->GetHwnd() : nullptr;
  return widget && (widget == receiver || widget->windowHandle() == receiver);
}

QPointer<StopWatch> watch;

int32_t LookForStop() {
  StopWatch* w = watch;
  if (w == nullptr) return 0;
  if (QuitFlag || w->standing) return 1;
  // A script that an event of the look runs: the look in progress decides.
  if (w->looking) return 0;
  const int64_t now = CoarseMs();
  if (now - w->lastLook < kLookMs) return 0;
  w->lastLook = now;
  w->looking = true;
  // The key state's poll: no key reaches the accelerators, no click a
  // window, but a box that opens meanwhile gets its own. Keys and buttons
  // stay known: a release dropped here would leave its button down for the
  // program after the script.
  PollKeyState(&StopWatch::LookAt, w);
  w->looking = false;
  // Also an Escape that another poll of the run took (a wait on a worker).
  const uint32_t escapes = KeyPressCount(VK_ESCAPE);
  const bool escaped = escapes != w->escapes || KeyStateDown(VK_ESCAPE);
  w->escapes = escapes;
  if (escaped) {
    for (const std::unique_ptr<LongWorkKeys>& run : w->runs) run->DropEscape();
  }
  if (escaped || QuitFlag) w->standing = true;
  return w->standing ? 1 : 0;
}

void RunBeginsOrEnds(int32_t begins) {
  StopWatch* w = watch;
  if (w == nullptr) return;
  if (!begins) {
    if (!w->runs.empty()) w->runs.pop_back();
    return;
  }
  if (w->runs.empty()) w->escapes = KeyPressCount(VK_ESCAPE);
  w->runs.push_back(std::make_unique<LongWorkKeys>());
}

}  // namespace

void InstallScriptStopWatch() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || watch) return;
  watch = new StopWatch;
  watch->setParent(app);
  app->installEventFilter(watch);
  watch->previous = SetScriptStopPoll(&LookForStop);
  watch->previousRunHook = SetScriptRunHook(&RunBeginsOrEnds);
}

void RemoveScriptStopWatch() {
  if (!watch) return;
  SetScriptStopPoll(watch->previous);
  SetScriptRunHook(watch->previousRunHook);
  delete watch.data();
}

}  // namespace vorlan
