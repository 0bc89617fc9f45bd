#include "editor/commands/wavefront_commands.h"

#include "editor/command_table.h"
#include "filters/wavefront/wavefront_commands.h"

namespace vorlan {

void RegisterWavefrontCommands() {
  CommandEntry save;
  save.id = kCommandSaveAsWavefront;
  save.handler = CmdSaveAsWavefront;
  AddCommand(save);
  CommandEntry preferences;
  preferences.id = kCommandWavefrontPreferences;
  preferences.handler = CmdWavefrontPreferences;
  AddCommand(preferences);
}

}  // namespace vorlan
