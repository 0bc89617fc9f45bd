#include "editor/commands/generator_commands.h"

#include "editor/command_table.h"
#include "geometry/generators/extrude_object.h"

namespace vorlan {

void RegisterGeneratorCommands() {
  AddCommand({40056, 0, 1, 0, &CmdExtrudeObject, 604});
}

}  // namespace vorlan
