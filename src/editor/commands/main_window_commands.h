#pragma once
// The main window's own render, walkthrough, animation and alignment commands
// in the command table.
namespace vorlan {

void RegisterMainWindowCommands();

}  // namespace vorlan
