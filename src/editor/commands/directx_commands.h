#pragma once

namespace vorlan {

// Adds the DirectX preferences command to the main window's table.
void RegisterDirectXCommands();

}  // namespace vorlan
