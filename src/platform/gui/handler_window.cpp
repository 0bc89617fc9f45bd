/*
 * Forwards a window's menu checks, moves and size changes to an attached WindowHandler, and works
 * without one.
 */
#include "platform/gui/handler_window.h"

namespace vorlan {

int32_t HandlerWindow::CheckMenuItem(int32_t id, bool check) {
  // Runs first, so the base class handles the check even though the handler's answer then replaces
  // its result.
  const int32_t found = DialogWindow::CheckMenuItem(id, check);
  return handler_ ? handler_->MenuChecked(id, check ? 1 : 0) : found;
}

int32_t HandlerWindow::EndEvent() {
  MenuLoop();
  return 1;
}

int32_t HandlerWindow::Resized() {
  if (handler_) handler_->WindowChanged(this);
  return 1;
}

int32_t HandlerWindow::Moved() {
  if (handler_) handler_->WindowChanged(this);
  return 1;
}

void HandlerWindow::SetHandler(WindowHandler* handler) { handler_ = handler; }

int32_t HandlerWindow::PaletteOpened(DialogWindow*) { return 1; }

int32_t HandlerWindow::PaletteClosing(DialogWindow*) { return 1; }

}  // namespace vorlan
