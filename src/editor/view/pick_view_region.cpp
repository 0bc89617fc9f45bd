/*
 * Turns a rubber band into an ordered rectangle within one pane. The outputs are zeroed before
 * anything can fail, then hold the press point, and clamped corners replace it only when a real
 * drag began in a pane.
 */
#include "editor/view/pick_view_region.h"

#include <algorithm>

#include "editor/view/view_pane_set.h"
#include "platform/gui/dialog_window.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kCtrlKey = 17;
// Cursor kinds while Ctrl is up and down.
constexpr int32_t kMagnifyCursor = 5;
constexpr int32_t kMagnifyOutCursor = 6;

int32_t Within(int32_t value, int32_t low, int32_t high) {
  return std::max(low, std::min(value, high));
}

}  // namespace

int32_t PickViewRegion(DialogWindow* window, Document* document, int32_t* x1, int32_t* y1, int32_t* x2,
                       int32_t* y2, int32_t* leftButton, int32_t* rightButton, int32_t ctrlCursor) {
  *leftButton = *rightButton = 0;
  *x1 = *y1 = *x2 = *y2 = 0;
  if (!window || !document) return -1;
  int32_t x = 0, y = 0, width = 0, height = 0, button = 0;
  const bool dragged = window->DragRectangle(&x, &y, &width, &height, &button, ctrlCursor ? kCtrlKey : 0,
                                             kMagnifyCursor, kMagnifyOutCursor);
  *x1 = *x2 = x;
  *y1 = *y2 = y;
  // No button means the drag was given up. The dragged flag cannot tell this, since a plain click
  // is no drag either and still answers its pane.
  if (button != 1 && button != 2) return -1;
  *leftButton = button == 1;
  *rightButton = button == 2;
  ViewPaneSet* panes = ViewPaneSet::Of(document->GetViewState());
  const int32_t pane = panes->GetPaneAt(x, y);
  if (!dragged || pane < 0) return pane;

  // With x 150, width -60 and a pane from 102 to 199, the corners 90 and 150 become 102 and 150.
  const ViewDrawPane& view = panes->GetPane(pane);
  *x1 = Within(std::min(x, x + width), view.left, view.right);
  *x2 = Within(std::max(x, x + width), view.left, view.right);
  *y1 = Within(std::min(y, y + height), view.top, view.bottom);
  *y2 = Within(std::max(y, y + height), view.top, view.bottom);
  return pane;
}

}  // namespace vorlan
