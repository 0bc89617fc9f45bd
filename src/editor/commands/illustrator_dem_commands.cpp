#include "editor/commands/illustrator_dem_commands.h"

#include "editor/command_table.h"
#include "filters/dem/dem_options_dialog.h"
#include "filters/illustrator/illustrator_options_dialog.h"

namespace vorlan {

void RegisterIllustratorDemCommands() {
  CommandEntry illustrator;
  illustrator.id = kCommandIllustratorPreferences;
  illustrator.handler = CmdIllustratorPreferences;
  AddCommand(illustrator);
  CommandEntry dem;
  dem.id = kCommandDemPreferences;
  dem.handler = CmdDemPreferences;
  AddCommand(dem);
}

}  // namespace vorlan
