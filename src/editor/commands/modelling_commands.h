#pragma once
// The Tools menu's modelling functions in the main window's command table.

namespace vorlan {

// Subdivide, Crumple, Deform and Wrap: each needs an active object, runs under
// one undo step of the object with its children and refreshes the views.
void RegisterModellingCommands();

}  // namespace vorlan
