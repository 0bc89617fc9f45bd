/*
 * Enters the DXF preferences with the default fields: no active object needed, no undo step, no
 * event.
 */
#include "editor/commands/dxf_commands.h"

#include "editor/command_table.h"
#include "filters/dxf/dxf_options_dialog.h"
#include "resources/command_ids.h"

namespace vorlan {

void RegisterDxfCommands() {
  CommandEntry preferences;
  preferences.id = command_ids::kPreferencesDxf;
  preferences.handler = CmdDxfPreferences;
  AddCommand(preferences);
}

}  // namespace vorlan
