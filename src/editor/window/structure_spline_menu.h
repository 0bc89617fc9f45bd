#pragma once
// The Structure Manager's Splines menu: its commands run on the active spline
// object with one undo step, and the menu enables them for what is active.
#include <cstdint>

namespace vorlan {

class DialogWindow;

// 1 when id is a Splines command (handled, whatever came of it), else 0.
// Without an active object the "select an object" message shows; another
// object type is left alone. The undo step stays only when the spline changed.
int32_t HandleStructureSplineCommand(DialogWindow* window, int32_t id);

// Greys the Splines entries that cannot run on the active object.
void UpdateStructureSplineMenu(DialogWindow* window);

}  // namespace vorlan
