#pragma once
// Which keys and mouse buttons are down now. Qt reports no asynchronous key
// state, so an application event filter follows presses and releases.
#include <cstdint>

class QEvent;

namespace vorlan {

// Installs the filter (GUI thread, needs the application); repeats do nothing.
void InstallKeyState();
// Virtual key, or 1 / 2 for the left / right mouse button.
bool KeyStateDown(int32_t key);
// Follows one key or button event. A filter that takes input away from the
// program (a drag's grab) passes what it swallows here, so that Shift, Ctrl and
// the button stay known.
void TrackKeyState(const QEvent* e);
// Forgets every key (the program lost the keyboard).
void ClearKeyState();

}  // namespace vorlan
