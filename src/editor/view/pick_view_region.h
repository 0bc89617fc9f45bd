#pragma once
// A rectangle dragged in a pane of the editor view, for commands that ask the
// user for a region.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

// The user drags a rubber band in the window showing the document's panes. A
// plain click gives its point four times. A rectangle is ordered (x1 <= x2,
// y1 <= y2) and clamped to the pane it began in. leftButton / rightButton tell
// the button; with ctrlCursor the cursor shows whether Ctrl is held. The pane
// index, or -1 for Escape and for a press outside every pane.
int32_t PickViewRegion(DialogWindow* window, Document* document, int32_t* x1, int32_t* y1, int32_t* x2,
                       int32_t* y2, int32_t* leftButton, int32_t* rightButton, int32_t ctrlCursor);

}  // namespace vorlan
