#include "editor/view/pick_view_pane.h"

#include "editor/view/view_pane_set.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/main_loop.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/thread.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

bool AnyButtonDown(DialogWindow* window) { return window->IsKeyDown(1) || window->IsKeyDown(2); }

// False once the wait must give up: the program quits or the window went.
bool StillWaiting(DialogWindow* window) { return !QuitFlag && window->IsOpen(); }

}  // namespace

int32_t PickViewPane(DialogWindow* window, Document* document) {
  if (!window || !document) return -1;
  window->Capture();
  SetMouseCursor(MOUSE_OWN3);
  // Input meanwhile is queued for the busy window and swallowed by Release.
  while (StillWaiting(window) && !AnyButtonDown(window)) MainLoopStep();
  while (StillWaiting(window) && AnyButtonDown(window)) MainLoopStep();
  const bool ended = StillWaiting(window);
  int32_t x = 0, y = 0;
  const bool read = ended && window->GetMousePos(&x, &y);
  SetMouseCursor(MOUSE_ARROW);
  window->Release();
  if (!read) return -1;
  return ViewPaneSet::Of(document->GetViewState())->GetPaneAt(x, y);
}

}  // namespace vorlan
