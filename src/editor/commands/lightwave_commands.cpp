/*
 * Enters the LightWave preferences; the defaults left in the entry mean no object condition, no
 * undo step and no event.
 */
#include "editor/commands/lightwave_commands.h"

#include "editor/command_table.h"
#include "filters/lightwave/lightwave_options_dialog.h"
#include "resources/command_ids.h"

namespace vorlan {

void RegisterLightwaveCommands() {
  CommandEntry preferences;
  preferences.id = command_ids::kPreferencesLightwave;
  preferences.handler = CmdLightwavePreferences;
  AddCommand(preferences);
}

}  // namespace vorlan
