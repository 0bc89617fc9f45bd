#pragma once
// Process-wide state of the window layer (GUI thread only unless noted): the
// active and navigation windows, the objects alive, the input rules of the
// modal stack, keyboard navigation and accelerators, and the delivery of
// updates posted from other threads.
#include <cstdint>

class QEvent;
class QObject;
class QWidget;

namespace vorlan {

class DialogWindow;

// Installs the layer's event filter, key translation and update receiver;
// needs the application object. Repeated calls do nothing.
void InstallWindowLayer();

void AddLiveWindow(DialogWindow* window);
void RemoveLiveWindow(DialogWindow* window);
bool IsLiveWindow(DialogWindow* window);

void SetActiveWindowHandle(QWidget* active, QWidget* navigation);
// A closing window stops being the active or navigation window.
void ForgetWindowHandle(QWidget* window);

// Any thread: posts update code (0-3 status line, 4 one row, 5 everything).
// False when no window was ever opened (no receiver yet).
bool PostUpdateEvent(DialogWindow* window, int32_t code);
// GUI thread: runs a posted update for a window still alive (dialog_window.cpp).
void HandleWindowUpdate(DialogWindow* window, int32_t code);

// Dialog navigation, then the program's accelerator table, for a key press
// that is about to reach receiver; true consumes it.
bool TranslateKeyPress(QObject* receiver, QEvent* keyPress);

// A message of the string table with an icon, through the prompt function.
void ShowStringMessage(int32_t stringId, int32_t icon);

// The bubble-help hider installed now.
void CallHideBubble();

}  // namespace vorlan
