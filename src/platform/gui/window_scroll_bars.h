#pragma once
// A window's own scroll bars, made when a range is first set: they stand at
// the right and bottom edges of the client area and take their room from it,
// so a status line sits above the horizontal one. Their actions reach the window as scroll messages.
#include <cstdint>

class QScrollBar;

namespace vorlan {

class DialogWindow;

// The bar of an open window, made (shown) on first use; null while closed.
QScrollBar* GetWindowScrollBar(DialogWindow* window, bool vertical);
// The bar when it was made, else null.
QScrollBar* FindWindowScrollBar(DialogWindow* window, bool vertical);
// A bar with an empty range is hidden, and the other one takes its room.
void ShowWindowScrollBar(DialogWindow* window, bool vertical, bool show);
// Room the shown bars take: width of the vertical one, height of the horizontal one.
void ScrollBarRoom(DialogWindow* window, int32_t* width, int32_t* height);

}  // namespace vorlan
