#include "editor/commands/directx_commands.h"

#include "editor/command_table.h"
#include "filters/directx/directx_commands.h"

namespace vorlan {

void RegisterDirectXCommands() {
  CommandEntry preferences;
  preferences.id = kCommandDirectXPreferences;
  preferences.handler = CmdDirectXPreferences;
  AddCommand(preferences);
}

}  // namespace vorlan
