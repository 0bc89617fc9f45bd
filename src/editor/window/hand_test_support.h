#pragma once
// The main window of the command tests by hand on an X server (xdotool, see
// window_system_input_test_support.h).
#include <QPoint>

#include "editor/window/main_window_commands_test_support.h"
#include "platform/gui/window_system_input_test_support.h"

namespace vorlan::testing {

// A click at a point of the view, served by main-loop steps as the program
// serves it: its press runs the tool's drag, which its release ends, and the
// step after it ends the drain of input that follows a drag. False when the
// click never came or its drag did not end.
inline bool ClickViewByHand(CommandWindow& window, QPoint at) {
  const int32_t before = window.mouseDowns;
  ClickByHand(window, ClientOf(window), at);
  LoopWatchdog watchdog;
  while (!QuitFlag && window.mouseDowns == before) Settle();
  Settle();
  return !watchdog.Fired();
}

}  // namespace vorlan::testing
