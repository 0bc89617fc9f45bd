/*
 * Checks the accelerator lookup against a written-out list of the program's keys, then the
 * translation of Qt keys to virtual keys and of those to their main keyboard counterparts. Both
 * tests run over a table of cases and print the row's command or Qt key when one fails.
 */
#include "platform/gui/accelerator_table.h"

#include <gtest/gtest.h>

#include <Qt>

#include "platform/gui/virtual_keys.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {
namespace accelerator_table_test {

TEST(AcceleratorTable, TheProgramTableHoldsItsTwentyTwoKeys) {
  struct Entry {
    int32_t modifiers, key, command;
  };
  // VK_F1 + 3 is F4, as the function keys have consecutive virtual key codes.
  const Entry table[] = {
      {ACCEL_ALT, '0', command_ids::kCoordinatesManager}, {ACCEL_ALT, '1', command_ids::kMaterialManager},  {ACCEL_ALT, '2', command_ids::kObjectManager},
      {ACCEL_ALT, '3', command_ids::kStructureManager}, {ACCEL_ALT, '4', command_ids::kTimeManager},  {ACCEL_ALT, '5', command_ids::kTimeLine},
      {ACCEL_ALT, '6', command_ids::kSpaceControl}, {ACCEL_ALT, '7', command_ids::kTimeControl},  {ACCEL_ALT, '8', command_ids::kBrowser},
      {ACCEL_ALT, '9', command_ids::kConsole}, {ACCEL_CTRL, 'A', command_ids::kSelectAll}, {ACCEL_CTRL, 'C', command_ids::kCopy},
      {ACCEL_CTRL, 'N', command_ids::kNew}, {ACCEL_CTRL, 'O', command_ids::kOpen}, {ACCEL_CTRL, 'S', command_ids::kSave},
      {ACCEL_CTRL, 'V', command_ids::kPaste}, {0, VK_F1, command_ids::kManual},       {ACCEL_CTRL, VK_F1 + 3, command_ids::kClose},
      {ACCEL_ALT, VK_F1 + 3, command_ids::kQuit}, {ACCEL_CTRL, 'X', command_ids::kCut}, {ACCEL_CTRL, 'Y', command_ids::kRedo},
      {ACCEL_CTRL, 'Z', command_ids::kUndo},
  };
  for (const Entry& e : table) {
    EXPECT_EQ(FindAccelerator(kAppAccelerators, e.key, e.modifiers), e.command) << e.command;
  }
  // Modifiers must match exactly; keypad digits are other keys.
  EXPECT_EQ(FindAccelerator(kAppAccelerators, 'S', ACCEL_CTRL | ACCEL_SHIFT), 0);
  // S is bound with Ctrl, so the bare key must find nothing.
  EXPECT_EQ(FindAccelerator(kAppAccelerators, 'S', 0), 0);
  // The reverse case: F1 is bound without modifiers, and an added Shift must make it miss.
  EXPECT_EQ(FindAccelerator(kAppAccelerators, VK_F1, ACCEL_SHIFT), 0);
  EXPECT_EQ(FindAccelerator(kAppAccelerators, VK_NUMPAD0, ACCEL_ALT), 0);
  // Ctrl+S exists in table 240, so only the table number can make this lookup fail.
  EXPECT_EQ(FindAccelerator(241, 'S', ACCEL_CTRL), 0);
}

TEST(VirtualKeys, QtKeysBecomeVirtualKeysAndKeypadKeysTheMainOnes) {
  struct Case {
    int32_t qtKey;
    bool keypad;
    int32_t vk, main;
  };
  // Keypad 7 becomes VK_NUMPAD0 + 7 and then '7', while the multiply key has no main counterpart
  // here and stays itself. An unknown Qt key gives 0, which the second translation passes through.
  const Case cases[] = {
      {Qt::Key_7, true, VK_NUMPAD0 + 7, '7'},  {Qt::Key_7, false, '7', '7'},
      {Qt::Key_Plus, true, VK_ADD, VK_OEM_PLUS}, {Qt::Key_Minus, true, VK_SUBTRACT, VK_OEM_MINUS},
      {Qt::Key_Asterisk, true, VK_MULTIPLY, VK_MULTIPLY}, {Qt::Key_A, false, 'A', 'A'},
      {Qt::Key_F4, false, VK_F1 + 3, VK_F1 + 3}, {Qt::Key_Left, true, VK_LEFT, VK_LEFT},
      {Qt::Key_Escape, false, VK_ESCAPE, VK_ESCAPE}, {Qt::Key_Shift, false, VK_SHIFT, VK_SHIFT},
      {Qt::Key_Control, false, VK_CONTROL, VK_CONTROL}, {Qt::Key_Alt, false, VK_MENU, VK_MENU},
      {Qt::Key_Return, false, VK_RETURN, VK_RETURN}, {Qt::Key_Enter, true, VK_RETURN, VK_RETURN},
      {Qt::Key_Delete, false, VK_DELETE, VK_DELETE}, {Qt::Key_unknown, false, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyFromQt(c.qtKey, c.keypad), c.vk) << c.qtKey;
    // Starts from the expected virtual key, not the computed one, so an error in the first
    // translation does not show up here as well.
    EXPECT_EQ(MainKeyboardKey(c.vk), c.main) << c.qtKey;
  }
  EXPECT_TRUE(IsModifierKey(VK_SHIFT));
  EXPECT_TRUE(IsModifierKey(VK_MENU));
  EXPECT_FALSE(IsModifierKey(VK_ESCAPE));
}

}  // namespace accelerator_table_test
}  // namespace
}  // namespace vorlan
