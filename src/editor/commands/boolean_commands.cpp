/*
 * Enters the Boolean command without an object condition and without an undo kind;
 * DOCUMENT_CHANGED follows when it answers 1.
 */
#include "editor/commands/boolean_commands.h"

#include "editor/command_table.h"
#include "geometry/boolean/boolean_command.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"

namespace vorlan {

void RegisterBooleanCommands() {
  AddCommand({command_ids::kToolsBoolean, 0, 0, 0, &CmdBoolean, DOCUMENT_CHANGED});
}

}  // namespace vorlan
