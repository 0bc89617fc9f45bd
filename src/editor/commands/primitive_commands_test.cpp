#include "editor/commands/primitive_commands.h"

#include <gtest/gtest.h>

#include "editor/command_table.h"
#include "platform/gui/menu_resource.h"

namespace vorlan {
namespace {
namespace primitive_commands_test {

bool MenuHasCommand(int32_t menuId, int32_t id) {
  const MenuData* menu = FindMenu(menuId);
  for (int32_t i = 0; menu && i < menu->count; ++i) {
    if (menu->items[i].kind == MENU_ITEM && menu->items[i].id == id) return true;
  }
  return false;
}

// Every create command is reachable: in the command table and in the main menu.
TEST(PrimitiveCommandsTest, EveryCreateCommandIsInTheTableAndTheMenu) {
  ClearCommands();
  RegisterPrimitiveCommands();
  for (int32_t id : {40037, 40048, 40474, 40043, 40049, 40040, 40045, 40044, 40039, 40500, 40038, 40047, 40062,
                     40063, 40061}) {
    const CommandEntry* entry = FindCommand(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_NE(entry->handler, nullptr) << id;
    EXPECT_EQ(entry->undoKind, 0) << id << " records its own undo step";
    EXPECT_TRUE(MenuHasCommand(182, id)) << id;
  }
  ClearCommands();
}

}  // namespace primitive_commands_test
}  // namespace
}  // namespace vorlan
