#include "editor/command_table.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {
namespace command_table_test {

int32_t One(Document*, DialogWindow*) { return 1; }
int32_t Two(Document*, DialogWindow*) { return 2; }

TEST(CommandTable, FindsAddedEntriesAndReplacesById) {
  ClearCommands();
  for (int32_t id : {40048, 40037, 40500}) AddCommand({id, 0, 0, 10, &One, 0});
  EXPECT_EQ(FindCommand(40049), nullptr);
  ASSERT_NE(FindCommand(40037), nullptr);
  EXPECT_EQ(FindCommand(40037)->undoKind, 10);
  AddCommand({40048, 1, 1, 0, &Two, 604});
  const CommandEntry* cube = FindCommand(40048);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->handler(nullptr, nullptr), 2);
  EXPECT_EQ(cube->event, 604);
  ClearCommands();
  EXPECT_EQ(FindCommand(40048), nullptr);
}

}  // namespace command_table_test
}  // namespace
}  // namespace vorlan
