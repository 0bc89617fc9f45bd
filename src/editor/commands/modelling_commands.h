#pragma once
// The Tools menu's modelling functions in the main window's command table.

namespace vorlan {

// Subdivide, Crumple, Deform and Wrap: each needs an active object, runs under
// one undo step of the object with its children and refreshes the views.
// The other modelling functions follow the command table of the Tools menu
// and its Structure submenu.
void RegisterModellingCommands();

}  // namespace vorlan
