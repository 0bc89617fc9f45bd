/*
 * Registers the solids and looks each one up by menu id to check that it leads to its own handler.
 * The entries must need no active object, ask the table for no undo step and carry the
 * document-changed event.
 */
#include "editor/commands/solid_commands.h"

#include <gtest/gtest.h>

#include "editor/command_table.h"
#include "geometry/primitives/solid_commands.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {
namespace solid_commands_test {

TEST(SolidCommandsTest, EachMenuIdRunsItsSolid) {
  RegisterSolidCommands();
  struct Case {
    int32_t id;
    CommandHandler handler;
  };
  for (const Case& c : {Case{command_ids::kTetrahedron, CmdTetrahedron}, Case{command_ids::kHexahedron, CmdHexahedron}, Case{command_ids::kOctahedron, CmdOctahedron},
                        Case{command_ids::kDodecahedron, CmdDodecahedron}, Case{command_ids::kIcosahedron, CmdIcosahedron}}) {
    const CommandEntry* entry = FindCommand(c.id);
    // Stops the test here, since the checks below read through the pointer.
    ASSERT_NE(entry, nullptr) << c.id;
    EXPECT_EQ(entry->handler, c.handler) << c.id;
    EXPECT_EQ(entry->needsObject, 0);
    EXPECT_EQ(entry->undoKind, 0) << "the command records its own step";
    EXPECT_EQ(entry->event, DOCUMENT_CHANGED);
  }
}

}  // namespace solid_commands_test
}  // namespace
}  // namespace vorlan
