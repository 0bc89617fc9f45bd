// Placing a window where a WindowPlacement says, and remembering where it is.
#include "platform/gui/dialog_window.h"
#include "platform/gui/window_frames.h"
#include "platform/os/window_placement.h"

namespace vorlan {

void WindowPlacement::Apply(DialogWindow* window, const WindowPlacement& placement,
                            bool withSize) {
  if (!window || !window->IsOpen()) return;
  int32_t width = placement.width, height = placement.height;
  if (!withSize) window->GetRect(nullptr, nullptr, &width, &height);
  window->Move(placement.x, placement.y, width, height);
  // Until the window manager framed the window Qt puts the client area where
  // the frame belongs and takes the frame's size for the client's: the place
  // is taken again once the frame is known.
  WhenFramed(window, [placement, withSize](DialogWindow* framed) { Apply(framed, placement, withSize); });
}

void WindowPlacement::Restore(DialogWindow* window, const WindowPlacement& placement, bool withSize) {
  if (!window) return;
  if (!placement.valid) {
    window->Close();
    return;
  }
  if (window->IsOpen()) {
    window->ToFront();
  } else if (!window->Open()) {
    return;
  }
  Apply(window, placement, withSize);
  window->Show(true);
}

int32_t WindowPlacement::Store(DialogWindow* window, WindowPlacement* placement, bool withSize) {
  if (!placement) return 0;
  if (!window || !window->IsOpen()) {
    placement->valid = 0;
    return 0;
  }
  int32_t width, height;
  window->GetRect(&placement->x, &placement->y, &width, &height);
  if (withSize) {
    placement->width = width;
    placement->height = height;
  }
  placement->valid = 1;
  return 1;
}

}  // namespace vorlan
