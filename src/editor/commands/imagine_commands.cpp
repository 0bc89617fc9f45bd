/*
 * Enters the Imagine preferences with id and handler only, so it runs without an active object,
 * undo step or event.
 */
#include "editor/commands/imagine_commands.h"

#include "editor/command_table.h"
#include "filters/imagine/imagine_options_dialog.h"
#include "resources/command_ids.h"

namespace vorlan {

void RegisterImagineCommands() {
  CommandEntry preferences;
  preferences.id = command_ids::kPreferencesImagine;
  preferences.handler = CmdImaginePreferences;
  AddCommand(preferences);
}

}  // namespace vorlan
