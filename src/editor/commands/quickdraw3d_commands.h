#pragma once
// The QuickDraw 3D entries in the main window's command table.

namespace vorlan {

// Preferences QuickDraw 3D; it does not change the document.
void RegisterQuickDraw3DCommands();

}  // namespace vorlan
