#include "editor/commands/imagine_commands.h"

#include "editor/command_table.h"
#include "filters/imagine/imagine_options_dialog.h"

namespace vorlan {

void RegisterImagineCommands() {
  CommandEntry preferences;
  preferences.id = kCommandImaginePreferences;
  preferences.handler = CmdImaginePreferences;
  AddCommand(preferences);
}

}  // namespace vorlan
