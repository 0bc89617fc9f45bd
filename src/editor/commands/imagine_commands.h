#pragma once
// The Imagine entries in the main window's command table.

namespace vorlan {

// Preferences Imagine; it does not change the document.
void RegisterImagineCommands();

}  // namespace vorlan
