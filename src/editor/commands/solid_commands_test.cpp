#include "editor/commands/solid_commands.h"

#include <gtest/gtest.h>

#include "editor/command_table.h"
#include "geometry/primitives/solid_commands.h"

namespace vorlan {
namespace {
namespace solid_commands_test {

TEST(SolidCommandsTest, EachMenuIdRunsItsSolid) {
  RegisterSolidCommands();
  struct Case {
    int32_t id;
    CommandHandler handler;
  };
  for (const Case& c : {Case{40046, CmdTetrahedron}, Case{40496, CmdHexahedron}, Case{40433, CmdOctahedron},
                        Case{40434, CmdDodecahedron}, Case{40435, CmdIcosahedron}}) {
    const CommandEntry* entry = FindCommand(c.id);
    ASSERT_NE(entry, nullptr) << c.id;
    EXPECT_EQ(entry->handler, c.handler) << c.id;
    EXPECT_EQ(entry->needsObject, 0);
    EXPECT_EQ(entry->undoKind, 0) << "the command records its own step";
    EXPECT_EQ(entry->event, 604);
  }
}

}  // namespace solid_commands_test
}  // namespace
}  // namespace vorlan
