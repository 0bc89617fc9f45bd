#pragma once
// The create commands of the Objects menu: Empty Object, the primitives, Fractal,
// Relief Map and Figure.
namespace vorlan {

// Enters each command in the main window's command table.
void RegisterPrimitiveCommands();

}  // namespace vorlan
