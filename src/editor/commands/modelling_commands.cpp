#include "editor/commands/modelling_commands.h"

#include "editor/command_table.h"
#include "geometry/functions/modelling_commands.h"
#include "platform/os/event_list.h"
#include "scene/undo_buffer.h"

namespace vorlan {

void RegisterModellingCommands() {
  const struct {
    int32_t id;
    CommandHandler handler;
  } commands[] = {
      {40078, &CmdSubdivide},
      {40075, &CmdCrumple},
      {40079, &CmdDeform},
      {40080, &CmdWrap},
  };
  for (const auto& c : commands) {
    CommandEntry entry;
    entry.id = c.id;
    entry.needsObject = 1;
    entry.undoKind = UNDO_OBJECT_FULL_R;
    entry.handler = c.handler;
    entry.event = ACTIVE_OBJECT_CHANGED;
    AddCommand(entry);
  }
}

}  // namespace vorlan
