#pragma once
// The application main: run once by the platform's start-up between bringing
// the services up and taking them down.
#include <cstdint>

namespace vorlan {

// Dialog template of the main window.
inline constexpr int32_t kMainWindowTemplate = 182;

// Opens the start file (for an empty path the template document and catalog of
// the program folder), runs the main window's loop until the program quits and
// closes the window.
void AppMain(const char* startFile);

// 1 while the application main runs its loop (start-up is through).
int32_t AppMainIsLooping();

// A command of the main window; 1 when handled. A finished Quit sets the
// QuitFlag and closes the window.
int32_t AppCommand(int32_t id);

}  // namespace vorlan
