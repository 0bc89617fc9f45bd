#pragma once
// The curve create commands' entries in the main window's command table.

namespace vorlan {

// Formula, the nine plane curves and the spline shapes; each makes its own undo step and a new active object, after which the
// views refresh.
void RegisterCurveCommands();

}  // namespace vorlan
