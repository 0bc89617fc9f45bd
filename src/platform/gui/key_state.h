#pragma once
// Which keys and mouse buttons are down now. Qt reports no asynchronous key
// state, so an application event filter follows presses and releases.
#include <cstdint>

namespace vorlan {

// Installs the filter (GUI thread, needs the application); repeats do nothing.
void InstallKeyState();
// Virtual key, or 1 / 2 for the left / right mouse button.
bool KeyStateDown(int32_t key);
// Forgets every key (the program lost the keyboard).
void ClearKeyState();

}  // namespace vorlan
