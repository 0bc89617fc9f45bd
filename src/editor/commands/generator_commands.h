#pragma once
// The generator commands' entries in the main window's command table.

namespace vorlan {

// Extrude Object: needs an object, records its own undo step, and the views
// refresh after it made something.
void RegisterGeneratorCommands();

}  // namespace vorlan
