/*
 * Checks the nesting limit of the modal stack, which window becomes modal and how closing windows
 * leave it, and the lookup of menu popups by index. The stack tests work on local ModalStack
 * objects, so the entries of the process-wide one stay untouched.
 */
#include "platform/gui/modal_stack.h"

#include <gtest/gtest.h>

#include "platform/gui/menu_resource.h"
#include "resources/command_ids.h"

namespace vorlan {
namespace {
namespace modal_stack_test {

// Makes a handle from a plain number; that works because the stack stores and compares these
// pointers without following them.
QWidget* Handle(uintptr_t n) { return reinterpret_cast<QWidget*>(n); }

TEST(ModalStack, TenRunsNestAndTheEleventhIsRefused) {
  ModalStack stack;
  for (int32_t i = 0; i < ModalStack::kDepth; ++i) EXPECT_EQ(stack.Push(Handle(100 + i)), 1);
  EXPECT_EQ(stack.Push(Handle(7)), 0);
  EXPECT_EQ(stack.Depth(), ModalStack::kDepth);
  // The last accepted push had i = 9, hence owner 109; the refused 7 left no trace.
  EXPECT_EQ(stack.Top()->owner, Handle(109));
  // Twelve pops for ten entries: the two extra ones must find an empty stack and do nothing.
  for (int32_t i = 0; i < ModalStack::kDepth + 2; ++i) stack.Pop();
  EXPECT_EQ(stack.Depth(), 0);
  EXPECT_EQ(stack.Top(), nullptr);
}

TEST(ModalStack, TheFirstWindowStartingDuringARunIsItsModalWindow) {
  ModalStack stack;
  stack.WindowStarted(Handle(1));  // no run: nothing
  ASSERT_EQ(stack.Push(nullptr), 1);
  stack.WindowStarted(Handle(2));
  stack.WindowStarted(Handle(3));  // a modeless window opened from the dialog
  EXPECT_EQ(stack.Top()->modal, Handle(2));
  stack.Push(Handle(2));
  EXPECT_EQ(stack.Top()->modal, nullptr);  // a message box owned by the dialog
  // Handle 2 is named twice, as owner in the top entry and as modal window in the one below; both
  // must be cleared.
  stack.WindowGone(Handle(2));
  EXPECT_EQ(stack.Top()->owner, nullptr);
  stack.Pop();
  EXPECT_EQ(stack.Top()->modal, nullptr);
}

TEST(MenuResource, PopupsAndSubPopupsAreFoundByIndex) {
  const MenuData* menu = FindMenu(9950);
  ASSERT_NE(menu, nullptr);
  const MenuRange file = FindPopup(*menu, 0);
  ASSERT_NE(file.popup, nullptr);
  EXPECT_STREQ(file.popup->text, "&File");
  EXPECT_EQ(file.end - file.first, 5);  // New, separator, Recent, First, Quit
  // The index counts popups, not items: Recent is the third entry of File but its sub-popup 0.
  const MenuRange recent = FindSubPopup(file, 0);
  ASSERT_NE(recent.popup, nullptr);
  ASSERT_EQ(recent.end - recent.first, 1);
  EXPECT_EQ(recent.first->id, command_ids::kTestFirst);
  EXPECT_EQ(FindPopup(*menu, 1).popup, nullptr);
  EXPECT_EQ(FindPopup(*menu, -1).popup, nullptr);
  EXPECT_EQ(FindSubPopup(recent, 0).popup, nullptr);
  EXPECT_EQ(FindMenu(4711), nullptr);
}

}  // namespace modal_stack_test
}  // namespace
}  // namespace vorlan
