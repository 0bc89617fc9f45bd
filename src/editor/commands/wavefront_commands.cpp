/*
 * Registers Wavefront export and its preferences as two entries under their own menu ids, with no
 * event set, so the table is given none to post.
 */
#include "editor/commands/wavefront_commands.h"

#include "editor/command_table.h"
#include "filters/wavefront/wavefront_commands.h"
#include "resources/command_ids.h"

namespace vorlan {

void RegisterWavefrontCommands() {
  CommandEntry save;
  save.id = command_ids::kSaveAsWavefront;
  save.handler = CmdSaveAsWavefront;
  AddCommand(save);
  CommandEntry preferences;
  preferences.id = command_ids::kPreferencesWavefront;
  preferences.handler = CmdWavefrontPreferences;
  AddCommand(preferences);
}

}  // namespace vorlan
