/*
 * Enters the DirectX preferences with id and handler only; by default no object is needed and no
 * undo or event follows.
 */
#include "editor/commands/directx_commands.h"

#include "editor/command_table.h"
#include "filters/directx/directx_commands.h"
#include "resources/command_ids.h"

namespace vorlan {

void RegisterDirectXCommands() {
  CommandEntry preferences;
  preferences.id = command_ids::kPreferencesDirectX;
  preferences.handler = CmdDirectXPreferences;
  AddCommand(preferences);
}

}  // namespace vorlan
