/*
 * Measures window frames by comparing a widget's outer and client rectangles, and defers work
 * until a frame exists or has reached a given place. The deferred calls poll with single-shot
 * timers instead of blocking. Each new request raises a counter kept as a property on the widget,
 * and a pending poll stops once its number is out of date. WaitForFrames is the blocking variant,
 * which runs events in a loop.
 */
#include "platform/gui/window_frames.h"

#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"

namespace vorlan {
namespace {

// Until a frame is known both rectangles are equal, so any difference counts as a frame.
bool Framed(const QWidget* widget) { return widget->frameGeometry() != widget->geometry(); }

// A window manager frames a new window within a few event turns, but a busy
// one at a start of several programs may take seconds.
constexpr int32_t kFramePollMs = 20;
// 250 polls of 20 ms make five seconds.
constexpr int32_t kFramePolls = 250;
// Counts the requests on a window, so that only the latest one runs.
const char kFrameRequest[] = "vorlanFrameRequest";

// The widget is the timer's context object, so its destruction also drops the pending call and the
// captured pointer is valid whenever the lambda runs.
void PollFrame(DialogWidget* widget, int32_t request, std::function<void(DialogWindow*)> action,
               int32_t pollsLeft) {
  QTimer::singleShot(kFramePollMs, widget, [=] {
    DialogWindow* window = widget->Owner();
    // The widget may outlive its DialogWindow, so the owner is looked up afresh on each poll and
    // not captured.
    if (!window || widget->property(kFrameRequest).toInt() != request) return;
    if (Framed(widget)) {
      action(window);
    } else if (pollsLeft > 1) {
      // When the polls run out the action is dropped without a call.
      PollFrame(widget, request, action, pollsLeft - 1);
    }
  });
}

// The same for a window's place.
const char kPlaceRequest[] = "vorlanPlaceRequest";

bool At(const QWidget* widget, const ScreenRect& r) {
  // QRect takes a width and a height, while the right and bottom of ScreenRect are exclusive: 10
  // to 110 is a width of 100.
  return Framed(widget) && widget->frameGeometry() == QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Works as PollFrame does, but with its own counter, so a place request and a frame request on one
// window do not cancel each other.
void PollPlace(DialogWidget* widget, int32_t request, const ScreenRect& frame,
               std::function<void(DialogWindow*)> action, int32_t pollsLeft) {
  QTimer::singleShot(kFramePollMs, widget, [=] {
    DialogWindow* window = widget->Owner();
    if (!window || widget->property(kPlaceRequest).toInt() != request) return;
    if (At(widget, frame)) {
      action(window);
    } else if (pollsLeft > 1) {
      PollPlace(widget, request, frame, action, pollsLeft - 1);
    }
  });
}

}  // namespace

int32_t GetFrameMargins(DialogWindow* window, FrameMargins* margins) {
  *margins = FrameMargins();
  QWidget* widget = window ? window->GetHwnd() : nullptr;
  if (!widget || !Framed(widget)) return 0;
  const QRect frame = widget->frameGeometry();
  const QRect client = widget->geometry();
  margins->left = client.left() - frame.left();
  margins->top = client.top() - frame.top();
  // QRect::right() is left + width - 1 in both rectangles, so the 1 cancels out: a frame ending at
  // 107 and a client area ending at 103 leave 4.
  margins->right = frame.right() - client.right();
  margins->bottom = frame.bottom() - client.bottom();
  return 1;
}

FrameMargins FirstFrameMargins(DialogWindow* const* windows, int32_t count, const FrameMargins& fallback) {
  FrameMargins margins;
  for (int32_t n = 0; n < count; ++n) {
    // Null entries are passed over like unframed windows. A failed call zeroes the margins, which
    // is why the fallback is returned separately.
    if (GetFrameMargins(windows[n], &margins)) return margins;
  }
  return fallback;
}

int32_t FrameExpected(DialogWindow* window) {
  QWidget* widget = window ? window->GetHwnd() : nullptr;
  // "xcb" is the name of Qt's X11 platform plugin.
  if (!widget || !widget->isWindow() || QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
  const Qt::WindowType type = widget->windowType();
  if (type == Qt::ToolTip || type == Qt::Popup || type == Qt::SplashScreen) return 0;
  return widget->windowFlags() & Qt::FramelessWindowHint ? 0 : 1;
}

void WaitForFrames(DialogWindow* const* windows, int32_t count, int32_t timeoutMs) {
  // Evaluated anew on each turn, since the events run in between can close a window. The pointers
  // must stay valid for the whole wait.
  auto waiting = [&] {
    for (int32_t n = 0; n < count; ++n) {
      DialogWindow* window = windows[n];
      if (window && window->IsOpen() && FrameExpected(window) && !Framed(window->GetHwnd())) return true;
    }
    return false;
  };
  QElapsedTimer clock;
  clock.start();
  while (waiting() && clock.elapsed() < timeoutMs) {
    // Short event slices with a brief sleep keep the loop from spinning; the time is checked
    // between turns, so the wait can run slightly over.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
}

void WhenFramed(DialogWindow* window, std::function<void(DialogWindow*)> action) {
  auto* widget = window ? DialogWidget::Of(window->GetHwnd()) : nullptr;
  if (!widget) return;
  // Cancels first, so an older action is dropped even when the new one is not going to wait. The
  // raised counter then serves as this request's number.
  CancelWhenFramed(window);
  if (!FrameExpected(window) || Framed(widget)) return;
  PollFrame(widget, widget->property(kFrameRequest).toInt(), std::move(action), kFramePolls);
}

void CancelWhenFramed(DialogWindow* window) {
  QWidget* widget = window ? window->GetHwnd() : nullptr;
  // An unset property reads as 0, so the first request on a widget gets number 1.
  if (widget) widget->setProperty(kFrameRequest, widget->property(kFrameRequest).toInt() + 1);
}

void WhenPlacedAt(DialogWindow* window, const ScreenRect& frame, int32_t timeoutMs,
                  std::function<void(DialogWindow*)> action) {
  auto* widget = window ? DialogWidget::Of(window->GetHwnd()) : nullptr;
  if (!widget) return;
  const int32_t request = widget->property(kPlaceRequest).toInt() + 1;
  widget->setProperty(kPlaceRequest, request);
  if (!FrameExpected(window)) return;
  // At least one poll is made: 100 ms gives five, 10 ms still gives one. A window already in place
  // gets its action on the first poll, not at once.
  PollPlace(widget, request, frame, std::move(action), std::max(timeoutMs / kFramePollMs, 1));
}

int32_t GetScreenArea(DialogWindow* window, ScreenRect* area) {
  QWidget* widget = window ? window->GetHwnd() : nullptr;
  QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
  if (!screen) return 0;
  // The edges are computed from width and height because QRect::right() and bottom() lie one short
  // of the exclusive edge.
  const QRect r = screen->availableGeometry();
  *area = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return 1;
}

int32_t GetScreenAreas(ScreenRect* areas, int32_t max) {
  // With a null window GetScreenArea reports the primary screen, which fills slot 0; the loop
  // below then skips that screen.
  if (max <= 0 || !GetScreenArea(nullptr, &areas[0])) return 0;
  int32_t count = 1;
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (count >= max) break;
    if (screen == primary) continue;
    const QRect r = screen->availableGeometry();
    areas[count++] = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
  return count;
}

}  // namespace vorlan
