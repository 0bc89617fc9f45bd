#pragma once
// The 3D Studio entries in the main window's command table.

namespace vorlan {

// Preferences 3D Studio; it does not change the document.
void RegisterStudio3dsCommands();

}  // namespace vorlan
