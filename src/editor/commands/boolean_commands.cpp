#include "editor/commands/boolean_commands.h"

#include "editor/command_table.h"
#include "geometry/boolean/boolean_command.h"

namespace vorlan {

void RegisterBooleanCommands() {
  AddCommand({40280, 0, 0, 0, &CmdBoolean, 604});
}

}  // namespace vorlan
