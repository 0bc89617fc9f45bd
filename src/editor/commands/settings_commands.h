#pragma once
// The main window's entries for the settings dialogs: render settings,
// palettes, frame rate, editor options, magnet settings and the about box.

namespace vorlan {

void RegisterSettingsCommands();

}  // namespace vorlan
