#pragma once
// Message boxes: every one goes through the layer's prompt function, titled
// with string 1. The interactive answerer shows a QMessageBox on the GUI
// thread; asked from another thread it waits for the GUI thread to show it.
#include <cstdint>

namespace vorlan {

class DialogWindow;

// Line breaks ("|") shown as such; the caller's text stays unchanged. Flags:
// button set | icon of the prompt function; the answer is the button's id
// (1 OK, 2 Cancel, 6 Yes, 7 No ...). Callers must hold no lock.
int32_t MessageBoxText(const char* text, int32_t flags, DialogWindow* window = nullptr);
// A string-table message the same way.
int32_t MessageBoxId(int32_t stringId, int32_t flags, DialogWindow* window = nullptr);

// Installs the answerer that asks the user (start-up; needs the application).
void InstallInteractivePrompt();

}  // namespace vorlan
