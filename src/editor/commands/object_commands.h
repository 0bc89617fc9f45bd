#pragma once
// The Objects menu's create commands of the scene objects, camera and perfect
// sphere in the main window's command table.
namespace vorlan {

void RegisterObjectCommands();

}  // namespace vorlan
