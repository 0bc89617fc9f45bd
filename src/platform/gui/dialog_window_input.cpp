// Keyboard state, mouse capture, relative mouse drags and the rubber band.
#include <QApplication>
#include <QCursor>
#include <QRubberBand>

#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/gui_thread_check.h"
#include "platform/gui/key_state.h"
#include "platform/gui/mouse_grab.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/editor_switches.h"
#include "platform/os/main_loop.h"
#include "platform/os/message_ring.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

// Wayland lets no client place the pointer: drags there follow it as with a tablet.
bool CanWarpPointer() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

bool DialogWindow::IsKeyDown(int32_t key) {
  // What was drawn shows before the caller decides on the key.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  if (key == VK_ESCAPE && !IsForeground()) return false;
  return KeyStateDown(key);
}

bool DialogWindow::IsForeground() const {
  return handle_ && (handle_->isActiveWindow() || GetActiveWindowHandle() == handle_);
}

void DialogWindow::Capture() {
  VORLAN_GUI_THREAD_ONLY();
  if (handle_ && handle_->isVisible()) GrabMouse(handle_->Client());
}

void DialogWindow::Release() {
  VORLAN_GUI_THREAD_ONLY();
  if (!handle_) return;
  handle_->Client()->releaseMouse();
  ResetMessageRing();
  DrainMessages();
}

void DialogWindow::BeginMouseDrag(int32_t key) {
  VORLAN_GUI_THREAD_ONLY();
  if (!handle_) return;
  dragRelative_ = GetEditorSwitch(SWITCH_TABLET) || !CanWarpPointer() ? 1 : 0;
  if (key < 1) {
    const QWidget* client = handle_->Client();
    QCursor::setPos(client->mapToGlobal(QPoint(client->width() / 2, client->height() / 2)));
  }
  Capture();
  dragKey_ = key;
  dragEscape_ = 0;
  const QPoint p = QCursor::pos();
  dragStartX_ = dragRefX_ = p.x();
  dragStartY_ = dragRefY_ = p.y();
  if (!dragRelative_) SetMouseCursor(MOUSE_HIDE);
}

bool DialogWindow::MouseDragStep(int32_t* dx, int32_t* dy) {
  VORLAN_GUI_THREAD_ONLY();
  int32_t ignoredX, ignoredY;
  if (!dx) dx = &ignoredX;
  if (!dy) dy = &ignoredY;
  *dx = *dy = 0;
  if (!handle_) return false;
  // The keys as they are now: what arrived since the last step counts, even
  // for a caller that asks at once and never waits.
  PollKeyState();
  if (!handle_) return false;
  QPoint p = QCursor::pos();
  // A drag the quit ends is taken back as Escape's: only a release keeps it.
  if (QuitFlag) {
    dragEscape_ = 27;
    return false;
  }
  if (dragKey_ > 0) {
    // Wait for a move while the key stays down.
    for (;;) {
      if (QuitFlag) {
        dragEscape_ = 27;
        return false;
      }
      if (!IsKeyDown(dragKey_)) return false;
      if (IsKeyDown(VK_ESCAPE)) {
        dragEscape_ = 27;
        return false;
      }
      p = QCursor::pos();
      if (p.x() != dragRefX_ || p.y() != dragRefY_) break;
      WaitOnKeyState();
      if (!handle_) return false;
    }
  } else if (IsKeyDown(VK_ESCAPE)) {
    dragEscape_ = 27;
    return false;
  }
  *dx = dragRefX_ - p.x();
  *dy = dragRefY_ - p.y();
  if (dragRelative_) {
    dragRefX_ = p.x();
    dragRefY_ = p.y();
  } else if (*dx || *dy) {
    // Back onto the reference, so an endless drag never meets the screen edge.
    QCursor::setPos(dragRefX_, dragRefY_);
  }
  return true;
}

int32_t DialogWindow::EndMouseDrag() {
  VORLAN_GUI_THREAD_ONLY();
  if (!dragRelative_) {
    QCursor::setPos(dragStartX_, dragStartY_);
    SetMouseCursor(MOUSE_SHOW);
  }
  Release();
  return dragEscape_;
}

bool DialogWindow::DragRectangle(int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                 int32_t* button, int32_t modifierKey, int32_t cursor,
                                 int32_t modifierCursor) {
  int32_t dummy[5];
  if (!x) x = &dummy[0];
  if (!y) y = &dummy[1];
  if (!width) width = &dummy[2];
  if (!height) height = &dummy[3];
  if (!button) button = &dummy[4];
  *x = *y = *width = *height = *button = 0;
  if (!handle_) return false;
  Capture();
  int32_t savedX, savedY;
  GetOrigin(&savedX, &savedY);
  SetOrigin(0, 0);
  if (!modifierKey) SetMouseCursor(MOUSE_CROSS);
  auto followModifier = [&] {
    if (modifierKey) SetMouseCursor(IsKeyDown(modifierKey) ? modifierCursor : cursor);
  };
  auto pointer = [this] { return handle_->Client()->mapFromGlobal(QCursor::pos()); };

  // The band is an overlay: the window's picture below it stays as it was.
  QRubberBand band(QRubberBand::Rectangle, handle_->Client());
  bool drawn = false, released = false;
  QPoint press, last;
  int32_t pressed = 0;
  while (!pressed && !QuitFlag && handle_) {
    followModifier();
    if (IsKeyDown(VK_ESCAPE)) break;
    if (IsKeyDown(1)) pressed = 1;
    else if (IsKeyDown(2)) pressed = 2;
    else WaitOnKeyState();
  }
  if (pressed && handle_) {
    press = last = pointer();
    const bool inside = press.x() >= 0 && press.y() >= 0 && press.x() < Width() && press.y() < Height();
    while (!QuitFlag && handle_) {
      if (!IsKeyDown(pressed)) {
        released = true;
        break;
      }
      followModifier();
      if (IsKeyDown(VK_ESCAPE)) break;
      const QPoint now = pointer();
      if (inside && now != last) {
        last = now;
        band.setGeometry(QRect(press, last).normalized());
        band.show();
        drawn = true;
      }
      WaitOnKeyState();
    }
  }
  band.hide();
  if (handle_) {
    const QPoint now = pointer();
    if (drawn) {
      *x = press.x();
      *y = press.y();
      *width = last.x() - press.x();
      *height = last.y() - press.y();
    } else {
      *x = now.x();
      *y = now.y();
      *width = pressed ? press.x() - now.x() : 0;
      *height = pressed ? press.y() - now.y() : 0;
    }
  }
  // Only the button's release ends a band: Escape, a quit or the window's
  // close leave it as though none was drawn.
  *button = released ? pressed : 0;
  SetOrigin(savedX, savedY);
  Release();
  SetMouseCursor(MOUSE_ARROW);
  return drawn && released;
}

}  // namespace vorlan
