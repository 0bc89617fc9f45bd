#include "editor/commands/dxf_commands.h"

#include "editor/command_table.h"
#include "filters/dxf/dxf_options_dialog.h"

namespace vorlan {

void RegisterDxfCommands() {
  CommandEntry preferences;
  preferences.id = kCommandDxfPreferences;
  preferences.handler = CmdDxfPreferences;
  AddCommand(preferences);
}

}  // namespace vorlan
