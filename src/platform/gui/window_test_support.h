#pragma once
// Shared by the window layer's tests: a window that records its hooks, input
// sent the way the desktop sends it, and a prompt answerer that records.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/gui_thread_check.h"
#include "platform/gui/value_dialog.h"
#include "platform/gui/window_messages.h"
#include "platform/os/main_loop.h"
#include "platform/os/prompt.h"
#include "platform/os/thread.h"
#include "resources/command_ids.h"

namespace vorlan {

// Template ids of resources/dialogs/test_dialogs.txt.
inline constexpr int32_t kEveryControlTemplate = 9901;
inline constexpr int32_t kDrawnTemplate = 9902;
inline constexpr int32_t kDropTargetTemplate = 9903;

class RecordingWindow : public DialogWindow {
 public:
  explicit RecordingWindow(int32_t templateId) : DialogWindow(templateId) {}
  ~RecordingWindow() override { Close(); }

  std::vector<std::string> log;  // "KeyDown 55", "Command 1", ...
  int32_t canClose = 1;
  int32_t initValues = 1;
  std::function<int32_t(int32_t)> onCommand;
  std::function<void(int32_t, int32_t, int32_t)> onMouseDown;
  std::function<void()> onRedraw;
  int32_t dragAllowed = 0;
  int32_t dropAnswer = 0;
  int32_t mouseDowns = 0;
  Qt::HANDLE redrawThread = nullptr;

  void Add(const std::string& s) { log.push_back(s); }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& s : log) n += s.rfind(prefix, 0) == 0;
    return n;
  }

  int32_t InitValues() override { return initValues; }
  int32_t CanClose() override {
    Add("CanClose");
    return canClose;
  }
  int32_t Command(int32_t id) override {
    Add("Command " + std::to_string(id));
    return onCommand ? onCommand(id) : DialogWindow::Command(id);
  }
  int32_t BeginEvent() override {
    Add("BeginEvent");
    return 1;
  }
  int32_t EditChanged(int32_t id) override {
    Add("EditChanged " + std::to_string(id));
    // Messages that arrive while it runs are ignored.
    nestedTranslate = Translate(MSG_COMMAND, command_ids::kNew, 0);
    return 1;
  }
  int32_t SliderTrack(int32_t id, int32_t position) override {
    Add("SliderTrack " + std::to_string(id) + "," + std::to_string(position));
    return 1;
  }
  int32_t Timer(int32_t period) override {
    Add("Timer " + std::to_string(period));
    return 1;
  }
  int32_t nestedTranslate = -1;
  int32_t largestWidth = 0;  // MinMax lowers the largest client width to this
  int32_t MinMax(int32_t* maxWidth, int32_t*) override {
    if (!largestWidth) return 0;
    *maxWidth = largestWidth;
    return 1;
  }
  int32_t KeyDown(int32_t key) override {
    Add("KeyDown " + std::to_string(key));
    return 1;
  }
  void MouseDown(int32_t x, int32_t y, int32_t button) override {
    ++mouseDowns;
    Add("MouseDown " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(button));
    if (onMouseDown) onMouseDown(x, y, button);
  }
  void DrawStatus(int32_t code) override { Add("DrawStatus " + std::to_string(code)); }
  void Redraw() override {
    Add("Redraw");
    redrawThread = QThread::currentThreadId();
    if (onRedraw) onRedraw();
  }
  void DrawItem(int32_t id) override { Add("DrawItem " + std::to_string(id)); }
  int32_t EventHook(int32_t level, int32_t, int32_t) override {
    Add("EventHook " + std::to_string(level));
    return 0;
  }
  int32_t DragStart(int32_t x, int32_t y, int32_t* type, void** data) override {
    Add("DragStart " + std::to_string(x) + "," + std::to_string(y));
    *type = 7;
    *data = this;
    return dragAllowed;
  }
  int32_t DropQuery(int32_t, int32_t, int32_t type, void*) override {
    Add("DropQuery " + std::to_string(type));
    return dropAnswer;
  }
  int32_t Drop(int32_t x, int32_t y, int32_t type, void* data) override {
    Add("Drop " + std::to_string(x) + "," + std::to_string(y) + " type " + std::to_string(type) +
        (data ? " data" : " null"));
    return 1;
  }
  void DragDone(DialogWindow* target) override {
    Add(std::string("DragDone ") + (target ? "target" : "null"));
    doneTarget = target;
  }
  DialogWindow* doneTarget = reinterpret_cast<DialogWindow*>(1);
};

inline ClientArea* ClientOf(DialogWindow& window) {
  DialogWidget* widget = DialogWidget::Of(window.GetHwnd());
  return widget ? widget->Client() : nullptr;
}

inline void SendMouse(QWidget* to, QEvent::Type type, QPoint local,
                      Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, QPointF(local), QPointF(to->mapToGlobal(local)), button, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(to, &event);
}

inline void PostMouse(QWidget* to, QEvent::Type type, QPoint global) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QCoreApplication::postEvent(to, new QMouseEvent(type, QPointF(to->mapFromGlobal(global)),
                                                  QPointF(global), Qt::LeftButton, held,
                                                  Qt::NoModifier));
}

inline void SendKey(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, mods);
  QCoreApplication::sendEvent(to, &event);
}

// Records every prompt and answers OK.
struct PromptRecorder {
  struct Shown {
    std::string title, text;
    int32_t style;
  };
  std::vector<Shown> shown;
  PromptAnswerer old;
  void* oldUser = nullptr;

  PromptRecorder() {
    old = SetPromptAnswerer(
        [](const PromptRequest& r, void* user) {
          static_cast<PromptRecorder*>(user)->shown.push_back({r.title, r.text, r.style});
          return int32_t(ANSWER_OK);
        },
        this, &oldUser);
  }
  ~PromptRecorder() { SetPromptAnswerer(old, oldUser); }
};

// While it lives, widget calls off the GUI thread are recorded instead of
// ending the program (debug builds check them; release builds record none).
class OffGuiThreadRecorder {
 public:
  OffGuiThreadRecorder() { old_ = SetOffGuiThreadHandler(&Record); }
  ~OffGuiThreadRecorder() {
    SetOffGuiThreadHandler(old_);
    Calls().clear();
  }
  OffGuiThreadRecorder(const OffGuiThreadRecorder&) = delete;
  OffGuiThreadRecorder& operator=(const OffGuiThreadRecorder&) = delete;
  std::vector<std::string> Reported() {
    std::lock_guard<std::mutex> lock(Mutex());
    return Calls();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  static void Record(const char* function) {
    std::lock_guard<std::mutex> lock(Mutex());
    Calls().push_back(function);
  }
  OffGuiThreadHandler old_ = nullptr;
};

// Lets deferred deletions and posted work run, through one main-loop step
// (which also ends the swallowing of input that a drag's drain began).
inline void Settle() {
  if (!QuitFlag) {
    QTimer::singleShot(0, [] {});
    MainLoopStep();
  }
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Runs steps on the value dialog that opens next, once it shows; a dialog still
// open after them is cancelled, so the modal run always ends.
// Runs a modal loop (run()) while the steps act on what it shows, one per
// main-loop turn; answers what run() answers.
template <class Run>
auto RunWithSteps(std::vector<std::function<void()>> steps, Run run) {
  auto remaining = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
  std::function<void()> next = [remaining, &next] {
    if (remaining->empty()) return;
    auto step = remaining->front();
    remaining->erase(remaining->begin());
    step();
    QTimer::singleShot(0, next);
  };
  QTimer::singleShot(0, next);
  return run();
}

// The steps run on the value dialog once it is open. Code on the way to the
// dialog may pump events (stopping a thread), which runs the first look early:
// it looks again for a while before it gives up.
inline void WhenValueDialogShown(std::function<void(ValueDialog*)> steps, int32_t looks = 2000) {
  QTimer::singleShot(looks == 2000 ? 0 : 2, [steps, looks] {
    ValueDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* found = dynamic_cast<ValueDialog*>(DialogWindow::GetWindowObject(widget));
      if (found && found->IsOpen()) dialog = found;
    }
    if (!dialog && looks > 1) {
      WhenValueDialogShown(steps, looks - 1);
      return;
    }
    ASSERT_NE(dialog, nullptr);
    steps(dialog);
    if (dialog->IsOpen()) dialog->SendCommand(2);
  });
}

}  // namespace vorlan
