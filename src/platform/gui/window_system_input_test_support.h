#pragma once
// Input that arrives the way the desktop's does: into the window system's
// queue, where the program sees it only when a loop lets Qt take it (a pass
// that excludes user input leaves it waiting). And a watchdog that ends a loop
// under test which no input ends, so that a fault fails a test instead of
// hanging the run.
//
// A press that starts a loop of its own (a tool drag, the walkthrough) is given
// now, from a timer, rather than queued: the offscreen platform serves its
// queue from a glib source that does not serve itself again while one of its
// events is handled, so a loop inside a queued press would never see the next
// queued event. The X11 connection's source does, as the desktop's user has it.
//
// On an X server the x11 tests type and click with xdotool instead, as a user
// does, menus included.
#include <qpa/qwindowsysteminterface.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenuBar>
#include <QObject>
#include <QPoint>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/gui/key_state.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/main_loop.h"
#include "platform/os/thread.h"

namespace vorlan {

// A key press or release for the top-level window of the widget: queued, or
// handled now.
inline void ArriveKey(QWidget* widget, QEvent::Type type, int key, bool now = false) {
  QWindow* handle = widget->window()->windowHandle();
  if (now) {
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(handle, type, key,
                                                                                         Qt::NoModifier);
  } else {
    QWindowSystemInterface::handleKeyEvent(handle, type, key, Qt::NoModifier);
  }
}

// A button press or release at a point of the widget; held are the buttons
// down after the event. Queued, or handled now.
inline void ArriveMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button,
                        Qt::MouseButtons held, bool now = false) {
  QWindow* handle = widget->window()->windowHandle();
  const QPoint global = widget->mapToGlobal(local);
  const QPointF at(handle->mapFromGlobal(global));
  if (now) {
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(handle, at, QPointF(global),
                                                                                           held, button, type);
  } else {
    QWindowSystemInterface::handleMouseEvent(handle, at, QPointF(global), held, button, type);
  }
}

// Counts the presses of one key that reach a widget.
class KeyPressWatch : public QObject {
 public:
  explicit KeyPressWatch(int key) : key_(key) { QCoreApplication::instance()->installEventFilter(this); }
  int presses = 0;

 protected:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && receiver->isWidgetType() && static_cast<QKeyEvent*>(e)->key() == key_) {
      ++presses;
    }
    return false;
  }

 private:
  int key_;
};

// The hand on a real X server: xdotool's commands go through XTEST, so the
// program gets them from the server as it gets the user's. The x11 pass runs
// on Xvfb with the xcb platform.
inline bool XdoTool(const std::string& arguments) {
  return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool OnXServer() { return QGuiApplication::platformName() == "xcb" && XdoTool("version"); }

// Serves the program's events until done answers true; false after 3 s.
inline bool ServeUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 3000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

inline bool MenuPopupOpen() { return QApplication::activePopupWidget() != nullptr; }

// Gives the window the server's input focus; true once Qt has it active.
inline bool FocusByHand(QWidget* window) {
  XdoTool("windowfocus --sync " + std::to_string(window->winId()));
  return ServeUntil([window] { return window->isActiveWindow(); });
}
inline bool FocusByHand(DialogWindow& window) { return FocusByHand(window.GetHwnd()); }

// A hand on the server that types while this thread is busy, as a user types
// during long work: its steps run on a thread of their own.
class HandAtWork {
 public:
  explicit HandAtWork(std::function<void()> steps)
      : thread_([this, steps = std::move(steps)] {
          steps();
          done_ = true;
        }) {}
  ~HandAtWork() { thread_.join(); }
  HandAtWork(const HandAtWork&) = delete;
  HandAtWork& operator=(const HandAtWork&) = delete;
  bool Done() const { return done_; }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A click at a point of a widget of the window, on the server. The server
// takes the move before the click; waiting for the move would wait long when
// the pointer is there already. A click where the one before was waits until
// that one is too old to make it a double click.
inline void ClickByHand(DialogWindow& window, QWidget* widget, QPoint local) {
  static QElapsedTimer lastClick;
  static QPoint lastPlace;
  const QPoint place = widget->mapToGlobal(local);
  const QStyleHints* hints = QGuiApplication::styleHints();
  const int near = hints->mouseDoubleClickDistance();
  const int64_t interval = hints->mouseDoubleClickInterval();
  if (lastClick.isValid() && std::abs(place.x() - lastPlace.x()) <= near &&
      std::abs(place.y() - lastPlace.y()) <= near && lastClick.elapsed() <= interval) {
    QThread::msleep(unsigned(interval - lastClick.elapsed() + 20));
  }
  lastClick.start();
  lastPlace = place;
  const QPoint at = widget->mapTo(window.GetHwnd(), local);
  XdoTool("mousemove --window " + std::to_string(window.GetHwnd()->winId()) + " " + std::to_string(at.x()) + " " +
          std::to_string(at.y()) + " click 1");
}

// Opens the popup of a menu bar title by a click on it, or by Alt and the
// title's letter; true once it shows.
enum class MenuHand { kClick, kAltLetter };
inline bool OpenMenuByHand(DialogWindow& window, int title, MenuHand hand) {
  QMenuBar* bar = DialogWidget::Of(window.GetHwnd())->MenuBar();
  QAction* action = bar->actions().at(title);
  if (hand == MenuHand::kClick) {
    ClickByHand(window, bar, bar->actionGeometry(action).center());
  } else {
    const QString text = action->text();
    XdoTool("key alt+" + text.mid(text.indexOf('&') + 1, 1).toLower().toStdString());
  }
  return ServeUntil([popup = action->menu()] { return QApplication::activePopupWidget() == popup; });
}

// Escape on the server; true once no popup is open.
inline bool EscapeByHand() {
  XdoTool("key Escape");
  return ServeUntil([] { return !MenuPopupOpen(); });
}

// After the time it sets the QuitFlag, which the polling loops read without
// any event, and remembers that it had to.
class LoopWatchdog {
 public:
  explicit LoopWatchdog(int ms = 5000)
      : thread_([this, ms] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; })) {
            fired_ = true;
            QuitFlag = 1;
          }
        }) {}
  ~LoopWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  LoopWatchdog(const LoopWatchdog&) = delete;
  LoopWatchdog& operator=(const LoopWatchdog&) = delete;
  bool Fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

// Runs a loop meant to end on Escape or on a quit request, one of which
// arrives a little after it starts: true when that ended it, false when the
// watchdog had to. Both start from no key down and no quit, and are gone
// after: the quit message comes twice, and its copy must not end what runs
// next.
enum class LateInput { kEscape, kQuit };
template <class Run>
bool EndedByLateInput(QWidget* widget, LateInput input, Run&& run) {
  QuitFlag = 0;
  ClearKeyState();
  bool ended = false;
  {
    QObject timers;
    QTimer::singleShot(20, &timers, [widget, input] {
      if (input == LateInput::kEscape) ArriveKey(widget, QEvent::KeyPress, Qt::Key_Escape);
      else PostQuitMessage();
    });
    LoopWatchdog watchdog;
    run();
    ended = !watchdog.Fired();
  }
  Settle();
  ArriveKey(widget, QEvent::KeyRelease, Qt::Key_Escape);
  QuitFlag = 0;
  Settle();
  return ended;
}

}  // namespace vorlan
