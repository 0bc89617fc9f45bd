/*
 * Adds the entry that opens the QuickDraw 3D preferences; only its id and handler are set, the
 * rest keeps the defaults.
 */
#include "editor/commands/quickdraw3d_commands.h"

#include "editor/command_table.h"
#include "filters/quickdraw3d/quickdraw3d_options_dialog.h"
#include "resources/command_ids.h"

namespace vorlan {

void RegisterQuickDraw3DCommands() {
  CommandEntry preferences;
  preferences.id = command_ids::kPreferencesQuickDraw3d;
  preferences.handler = CmdQuickDraw3DPreferences;
  AddCommand(preferences);
}

}  // namespace vorlan
