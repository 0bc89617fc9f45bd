#include "editor/commands/modelling_commands.h"

#include "editor/command_table.h"
#include "geometry/functions/axis_system.h"
#include "geometry/functions/modelling_commands.h"
#include "geometry/functions/placement_commands.h"
#include "geometry/functions/structure_commands.h"
#include "platform/os/event_list.h"
#include "scene/undo/undo_buffer.h"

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
  // Tools menu: the modify pattern with each command's undo kind.
  AddCommand({40076, 3, 1, UNDO_OBJECT_DATA, &CmdMirror, ACTIVE_OBJECT_CHANGED});
  AddCommand({40077, 3, 1, UNDO_OBJECT_DATA, &CmdTransfer, ACTIVE_OBJECT_CHANGED});
  AddCommand({40069, 3, kNeedsGroup, UNDO_OBJECT_DATA_R, &CmdArrange, ACTIVE_OBJECT_CHANGED});
  AddCommand({40081, 3, kNeedsGroup, UNDO_OBJECT_DATA_R, &CmdCentre, ACTIVE_OBJECT_CHANGED});
  AddCommand({40082, 3, 1, UNDO_OBJECT_DATA_R, &CmdRandomise, ACTIVE_OBJECT_CHANGED});
  // Duplicate records its new group itself.
  AddCommand({40074, 3, 1, 0, [](Document* d, DialogWindow* w) { return CmdDuplicate(d, w) ? 1 : 0; },
              NEW_ACTIVE_OBJECT});
  // Structure submenu.
  AddCommand({40460, 2, 1, 0, [](Document* d, DialogWindow* w) { return CmdConvertToPolygons(d, w) ? 1 : 0; },
              NEW_ACTIVE_OBJECT});
  AddCommand({40116, 3, 1, UNDO_OBJECT_FULL_R, &CmdTriangulate, ACTIVE_OBJECT_CHANGED});
  AddCommand({40114, 3, 1, UNDO_OBJECT_FULL_R, &CmdOptimise, ACTIVE_OBJECT_CHANGED});
  // Reset System records its own step: its copy is the state before.
  AddCommand({40579, 3, 1, 0, &CmdResetSystem, ACTIVE_OBJECT_CHANGED});
}

}  // namespace vorlan
