#pragma once
// The Wavefront entries in the main window's command table.

namespace vorlan {

// Save As Wavefront and Preferences Wavefront; neither changes the document.
void RegisterWavefrontCommands();

}  // namespace vorlan
