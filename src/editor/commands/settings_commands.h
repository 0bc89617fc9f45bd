#pragma once
// The main window's entries for the settings dialogs (render settings, palettes,
// frame rate, editor options, magnet settings, the about box) and the Console.

namespace vorlan {

void RegisterSettingsCommands();

}  // namespace vorlan
