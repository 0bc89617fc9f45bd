/*
 * Enters the modelling functions in two ways: four that share all conditions come from a small
 * list, the others get a line each with their own level, undo kind and event. Where the undo kind
 * is 0 the command makes its own step; otherwise the dispatch records one around it. Duplicate and
 * Convert to Polygons go through lambdas that turn their result into the 1 or 0 a handler must
 * answer.
 */
#include "editor/commands/modelling_commands.h"

#include "editor/command_table.h"
#include "geometry/functions/axis_system.h"
#include "geometry/functions/modelling_commands.h"
#include "geometry/functions/placement_commands.h"
#include "geometry/functions/structure_commands.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

void RegisterModellingCommands() {
  const struct {
    int32_t id;
    CommandHandler handler;
  } commands[] = {
      {command_ids::kSubdivide, &CmdSubdivide},
      {command_ids::kCrumple, &CmdCrumple},
      {command_ids::kDeform, &CmdDeform},
      {command_ids::kWrap, &CmdWrap},
  };
  for (const auto& c : commands) {
    // A fresh entry for each command; level is not set and stays 0, unlike in the entries below.
    CommandEntry entry;
    entry.id = c.id;
    entry.needsObject = 1;
    entry.undoKind = UNDO_OBJECT_FULL_R;
    entry.handler = c.handler;
    entry.event = ACTIVE_OBJECT_CHANGED;
    AddCommand(entry);
  }
  // Tools menu: the modify pattern with each command's undo kind.
  AddCommand({command_ids::kMirror, 3, 1, UNDO_OBJECT_DATA, &CmdMirror, ACTIVE_OBJECT_CHANGED});
  AddCommand({command_ids::kTransfer, 3, 1, UNDO_OBJECT_DATA, &CmdTransfer, ACTIVE_OBJECT_CHANGED});
  // kNeedsGroup in place of 1: an active object without children is refused too. The same goes for
  // Centre.
  AddCommand({command_ids::kArrange, 3, kNeedsGroup, UNDO_OBJECT_DATA_R, &CmdArrange, ACTIVE_OBJECT_CHANGED});
  AddCommand({command_ids::kCentre, 3, kNeedsGroup, UNDO_OBJECT_DATA_R, &CmdCentre, ACTIVE_OBJECT_CHANGED});
  AddCommand({command_ids::kRandomise, 3, 1, UNDO_OBJECT_DATA_R, &CmdRandomise, ACTIVE_OBJECT_CHANGED});
  // Duplicate records its new group itself.
  AddCommand({command_ids::kDuplicate, 3, 1, 0, [](Document* d, DialogWindow* w) { return CmdDuplicate(d, w) ? 1 : 0; },
              NEW_ACTIVE_OBJECT});
  // Structure submenu.
  AddCommand({command_ids::kConvertToPolygons, 2, 1, 0, [](Document* d, DialogWindow* w) { return CmdConvertToPolygons(d, w) ? 1 : 0; },
              NEW_ACTIVE_OBJECT});
  // Triangulate and Optimise use the same undo kind as the four commands of the loop.
  AddCommand({command_ids::kTriangulate, 3, 1, UNDO_OBJECT_FULL_R, &CmdTriangulate, ACTIVE_OBJECT_CHANGED});
  AddCommand({command_ids::kOptimise, 3, 1, UNDO_OBJECT_FULL_R, &CmdOptimise, ACTIVE_OBJECT_CHANGED});
  // Reset System records its own step: its copy is the state before.
  AddCommand({command_ids::kResetSystem, 3, 1, 0, &CmdResetSystem, ACTIVE_OBJECT_CHANGED});
}

}  // namespace vorlan
