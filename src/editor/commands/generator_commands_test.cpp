#include "editor/commands/generator_commands.h"

#include <gtest/gtest.h>

#include "editor/command_table.h"
#include "geometry/generators/extrude_object.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {
namespace generator_commands_test {

// Extrude needs an object (greyed without one), records its own undo step and
// has the views refresh.
TEST(GeneratorCommandsTest, ExtrudeObjectIsEnteredWithItsConditions) {
  RegisterGeneratorCommands();
  const CommandEntry* entry = FindCommand(command_ids::kExtrudeObject);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->handler, &CmdExtrudeObject);
  EXPECT_EQ(entry->needsObject, 1);
  EXPECT_EQ(entry->undoKind, 0);
  EXPECT_EQ(entry->event, DOCUMENT_CHANGED);
}

}  // namespace generator_commands_test
}  // namespace
}  // namespace vorlan
