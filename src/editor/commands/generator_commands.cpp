#include "editor/commands/generator_commands.h"

#include "editor/command_table.h"
#include "geometry/generators/extrude_object.h"
#include "geometry/generators/lathe_object.h"
#include "geometry/generators/loft_object.h"
#include "geometry/generators/path_object.h"
#include "geometry/generators/skin_object.h"

namespace vorlan {

void RegisterGeneratorCommands() {
  AddCommand({40056, 0, 1, 0, &CmdExtrudeObject, 604});
  AddCommand({40060, 0, 1, 0, &CmdLatheObject, 604});
  AddCommand({40058, 0, 1, 0, &CmdLoftObject, 604});
  AddCommand({40059, 0, 1, 0, &CmdSkinObject, 604});
  AddCommand({40057, 0, 1, 0, &CmdPathObject, 604});
  AddCommand({40338, 0, 1, 0, &CmdPipeObject, 604});
}

}  // namespace vorlan
