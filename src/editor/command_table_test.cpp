/*
 * Checks that the table finds what was added, replaces an entry by its id and is empty after a
 * clear.
 */
#include "editor/command_table.h"

#include <gtest/gtest.h>

#include "platform/os/event_list.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {
namespace command_table_test {

int32_t One(Document*, DialogWindow*) { return 1; }
int32_t Two(Document*, DialogWindow*) { return 2; }

TEST(CommandTable, FindsAddedEntriesAndReplacesById) {
  // The table is shared by the whole process, so entries left by other tests have to go first.
  ClearCommands();
  for (int32_t id : {command_ids::kCube, command_ids::kEmptyObject, command_ids::kSurfaceSphere}) AddCommand({id, 0, 0, 10, &One, 0});
  EXPECT_EQ(FindCommand(command_ids::kCylinder), nullptr);
  ASSERT_NE(FindCommand(command_ids::kEmptyObject), nullptr);
  EXPECT_EQ(FindCommand(command_ids::kEmptyObject)->undoKind, 10);
  // The second entry for kCube must take the place of the first. Handler Two answers 2, which
  // tells it from One.
  AddCommand({command_ids::kCube, 1, 1, 0, &Two, DOCUMENT_CHANGED});
  const CommandEntry* cube = FindCommand(command_ids::kCube);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->handler(nullptr, nullptr), 2);
  EXPECT_EQ(cube->event, DOCUMENT_CHANGED);
  ClearCommands();
  EXPECT_EQ(FindCommand(command_ids::kCube), nullptr);
}

}  // namespace command_table_test
}  // namespace
}  // namespace vorlan
