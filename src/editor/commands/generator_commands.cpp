/*
 * Enters six generator commands under the same conditions. Each is greyed without an active object
 * and has undo kind 0, and DOCUMENT_CHANGED is posted only when its handler answered 1.
 */
#include "editor/commands/generator_commands.h"

#include "editor/command_table.h"
#include "geometry/generators/extrude_object.h"
#include "geometry/generators/lathe_object.h"
#include "geometry/generators/loft_object.h"
#include "geometry/generators/path_object.h"
#include "geometry/generators/skin_object.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"

namespace vorlan {

void RegisterGeneratorCommands() {
  // The values follow the field order of CommandEntry: id, level, needsObject, undoKind, handler,
  // event.
  AddCommand({command_ids::kExtrudeObject, 0, 1, 0, &CmdExtrudeObject, DOCUMENT_CHANGED});
  AddCommand({command_ids::kLatheObject, 0, 1, 0, &CmdLatheObject, DOCUMENT_CHANGED});
  AddCommand({command_ids::kLoftObject, 0, 1, 0, &CmdLoftObject, DOCUMENT_CHANGED});
  AddCommand({command_ids::kSkinObject, 0, 1, 0, &CmdSkinObject, DOCUMENT_CHANGED});
  AddCommand({command_ids::kPathObject, 0, 1, 0, &CmdPathObject, DOCUMENT_CHANGED});
  AddCommand({command_ids::kPipeObject, 0, 1, 0, &CmdPipeObject, DOCUMENT_CHANGED});
}

}  // namespace vorlan
