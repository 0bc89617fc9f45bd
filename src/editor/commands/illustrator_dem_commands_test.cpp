/*
 * Checks that the Illustrator and DEM preferences ids lead to their own dialog commands and carry
 * no object condition or undo kind.
 */
#include "editor/commands/illustrator_dem_commands.h"

#include <gtest/gtest.h>

#include "editor/command_table.h"
#include "filters/dem/dem_options_dialog.h"
#include "filters/illustrator/illustrator_options_dialog.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {
namespace illustrator_dem_commands_test {

TEST(IllustratorDemCommandsTest, ThePreferencesItemsRunTheirDialogs) {
  RegisterIllustratorDemCommands();
  struct Case {
    int32_t id;
    CommandHandler handler;
  };
  // Both handlers have the same signature, so a mix-up would compile; only this comparison of id
  // and handler shows it.
  for (const Case& c : {Case{command_ids::kPreferencesIllustrator, CmdIllustratorPreferences}, Case{command_ids::kPreferencesDem, CmdDemPreferences}}) {
    const CommandEntry* entry = FindCommand(c.id);
    ASSERT_NE(entry, nullptr) << c.id;
    EXPECT_EQ(entry->handler, c.handler) << c.id;
    EXPECT_EQ(entry->needsObject, 0) << c.id;
    EXPECT_EQ(entry->undoKind, 0) << "the preferences are no part of the document";
  }
}

}  // namespace illustrator_dem_commands_test
}  // namespace
}  // namespace vorlan
