/*
 * Enters the Illustrator and DEM preferences, each from a fresh entry, so that the fields not set
 * keep their defaults: no object, no undo, no event.
 */
#include "editor/commands/illustrator_dem_commands.h"

#include "editor/command_table.h"
#include "filters/dem/dem_options_dialog.h"
#include "filters/illustrator/illustrator_options_dialog.h"
#include "resources/command_ids.h"

namespace vorlan {

void RegisterIllustratorDemCommands() {
  CommandEntry illustrator;
  illustrator.id = command_ids::kPreferencesIllustrator;
  illustrator.handler = CmdIllustratorPreferences;
  AddCommand(illustrator);
  CommandEntry dem;
  dem.id = command_ids::kPreferencesDem;
  dem.handler = CmdDemPreferences;
  AddCommand(dem);
}

}  // namespace vorlan
