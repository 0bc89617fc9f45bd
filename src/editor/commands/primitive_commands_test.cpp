/*
 * Checks that each create command has both a table entry with a handler and an item in the main
 * menu. The ids are listed here again by hand, so a row dropped from the registration makes the
 * lookup fail; a new command has to be added to this list as well.
 */
#include "editor/commands/primitive_commands.h"

#include <gtest/gtest.h>

#include "editor/command_table.h"
#include "platform/gui/menu_resource.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {
namespace primitive_commands_test {

// An unknown menu id gives false, since the loop does not run on a null menu. Entries of other
// kinds are skipped even if their id matches.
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
  for (int32_t id : {command_ids::kEmptyObject, command_ids::kCube, command_ids::kCuboid, command_ids::kPyramid, command_ids::kCylinder, command_ids::kCone, command_ids::kDisc, command_ids::kTorus, command_ids::kPlane, command_ids::kSurfaceSphere, command_ids::kTriangle, command_ids::kRectangle, command_ids::kFractal,
                     command_ids::kReliefMap, command_ids::kFigure}) {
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
