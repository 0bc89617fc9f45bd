/*
 * Runs the name dialog twice on the same buffer, first directly without a valid OK, then through
 * the installed hook with one, and checks when the buffer changes.
 */
#include "managers/dialogs/name_dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "geometry/polygon/name_dialog_hook.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {
namespace name_dialog_test {

using namespace dialog_ids::NameDialog;

TEST(NameDialogTest, NeedsTextAndCopiesBackOnlyOnOk) {
  PromptRecorder prompts;
  char name[kNameLength] = "Cube";
  WhenValueDialogShown([&prompts](ValueDialog* d) {
    char text[kFieldTextSize];
    d->GetText(kNameField, text, sizeof text);
    EXPECT_STREQ(text, "Cube");
    d->SetString(kNameField, "");
    // Sends OK with the field empty: the prompt must appear once and the dialog must stay open.
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Invalid entry\rPlease enter text into the box.");
    d->SetString(kNameField, "Box");
  });
  // The field held "Box" at the end, but no OK followed it, so the caller's name must still be
  // "Cube".
  EXPECT_EQ(RunNameDialog(nullptr, nullptr, name), 0);
  EXPECT_STREQ(name, "Cube");

  InstallNameDialog();
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kNameField, "Box");
    d->SendCommand(1);
  });
  EXPECT_EQ(CallNameDialog(nullptr, nullptr, name), 1);
  EXPECT_STREQ(name, "Box");
  // The hook is global state, so it is cleared to keep it from reaching other tests.
  SetNameDialogHook(nullptr);
  Settle();
}

}  // namespace name_dialog_test
}  // namespace
}  // namespace vorlan
