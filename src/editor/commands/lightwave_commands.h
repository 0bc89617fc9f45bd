#pragma once
// The LightWave entries in the main window's command table.

namespace vorlan {

// Preferences Lightwave; it does not change the document.
void RegisterLightwaveCommands();

}  // namespace vorlan
