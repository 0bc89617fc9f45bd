/*
 * Fills the command table with one entry per regular solid, pairing each shape's command id with
 * its handler.
 */
#include "editor/commands/solid_commands.h"

#include "editor/command_table.h"
#include "geometry/primitives/solid_commands.h"
#include "geometry/primitives/solid_shapes.h"
#include "platform/os/event_list.h"

namespace vorlan {

namespace {

// The document changed: the views and managers refresh.

}  // namespace

void RegisterSolidCommands() {
  // Indexed by SolidKind, so the order must match that enum; a kind without a handler here would
  // register a null pointer.
  const CommandHandler handlers[SOLID_KIND_COUNT] = {CmdTetrahedron, CmdHexahedron, CmdOctahedron, CmdDodecahedron,
                                                     CmdIcosahedron};
  for (int32_t kind = 0; kind < SOLID_KIND_COUNT; ++kind) {
    CommandEntry entry;
    entry.id = GetSolidShape(SolidKind(kind)).commandId;
    entry.handler = handlers[kind];
    entry.event = DOCUMENT_CHANGED;
    AddCommand(entry);
  }
}

}  // namespace vorlan
