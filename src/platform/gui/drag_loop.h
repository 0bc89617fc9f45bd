#pragma once
// Drag and drop between the program's windows. The data are pointers inside
// the program, so the loop follows the mouse itself rather than using the
// desktop's drag and drop.
#include <cstdint>

namespace vorlan {

class DialogWindow;

// Pixels the pointer must move, in x or y, before a press becomes a drag.
inline constexpr int32_t kDragThreshold = 2;
// How long the pointer must stay in a scroll zone before the window scrolls.
inline constexpr int32_t kScrollZoneWaitMs = 750;
// The cursor of a drag over a window that accepts it.
inline constexpr int32_t kDragCursor = 106;

// Runs a drag from a left press at (x, y) in the source's client area. False
// when DragStart refuses or the button comes up before the pointer moved more
// than the threshold: then the press is an ordinary one. True when a drag ran
// (dropped or not): the press is handled.
bool DragLoop(DialogWindow* source, int32_t x, int32_t y);

}  // namespace vorlan
