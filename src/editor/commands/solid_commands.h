#pragma once
// The regular solids' entries in the main window's command table.

namespace vorlan {

// Tetrahedron ... Icosahedron; each makes its own undo step and a new active
// object, after which the views refresh.
void RegisterSolidCommands();

}  // namespace vorlan
