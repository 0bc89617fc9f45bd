/*
 * Registers the 3D Studio preferences command under its menu id, leaving the entry's event and
 * undo fields at their defaults.
 */
#include "editor/commands/studio3ds_commands.h"

#include "editor/command_table.h"
#include "filters/studio3ds/studio3ds_commands.h"
#include "resources/command_ids.h"

namespace vorlan {

void RegisterStudio3dsCommands() {
  CommandEntry preferences;
  preferences.id = command_ids::kPreferencesStudio3ds;
  preferences.handler = CmdStudio3dsPreferences;
  AddCommand(preferences);
}

}  // namespace vorlan
