/*
 * Tests the settings entries through the command table, calling the handlers directly and
 * answering their dialogs from code. The first test checks ids, handlers and events, then enters a
 * frame rate once without and once with OK. The second runs the preferences sheet and reads the
 * event it leaves behind. A dialog holds its handler until it is answered, so each answer is
 * scheduled before the handler is called. The command table and event list are shared, so the
 * tests empty them around their own use.
 */
#include "editor/commands/settings_commands.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "editor/command_table.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "resources/dialog_ids.h"
#include "scene/documents/document.h"

namespace vorlan {
namespace {
namespace settings_commands_test {

TEST(SettingsCommandsTest, MenuIdsReachTheDialogs) {
  ClearCommands();
  RegisterSettingsCommands();
  struct Case {
    int32_t id, event;
  };
  for (const Case& c : {Case{command_ids::kAbout, 0}, Case{command_ids::kPreferencesRender, DOCUMENT_CHANGED}, Case{command_ids::kPalettes, 0}, Case{command_ids::kFramesPerSecond, DOCUMENT_CHANGED},
                        Case{command_ids::kMagnetSettings, 0}, Case{command_ids::kOptions, REDRAW_ALL}}) {
    const CommandEntry* entry = FindCommand(c.id);
    ASSERT_NE(entry, nullptr) << c.id;
    EXPECT_NE(entry->handler, nullptr);
    EXPECT_EQ(entry->event, c.event) << c.id;
  }

  // The frame rate marks the document changed only with OK.
  Document document;
  document.ClearChanged();
  WhenValueDialogShown(
      [](ValueDialog* d) { d->SetString(dialog_ids::FramesPerSecondDialog::kRateField, "12"); });
  // The field was filled in but no command was sent, so the handler returns 0 and the cleared
  // changed flag stays 0.
  EXPECT_EQ(FindCommand(command_ids::kFramesPerSecond)->handler(&document, nullptr), 0);
  EXPECT_EQ(document.IsChanged(), 0);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(dialog_ids::FramesPerSecondDialog::kRateField, "12");
    // Command 1 acts as OK: the handler returns 1 and the rate of 12 reaches the document.
    d->SendCommand(1);
  });
  EXPECT_EQ(FindCommand(command_ids::kFramesPerSecond)->handler(&document, nullptr), 1);
  EXPECT_EQ(document.IsChanged(), 1);
  EXPECT_EQ(document.GetFps(), 12);
  // Without a main window that keeps palettes there is nothing to show.
  EXPECT_EQ(FindCommand(command_ids::kPalettes)->handler(&document, nullptr), 0);
  ClearCommands();
  Settle();
}

// Presses a button of the Preferences sheet once it shows.
void WhenPreferencesShown(QDialogButtonBox::StandardButton button, std::string* title) {
  // A zero timer fires when an event loop next runs, here the sheet's own, so it must be set
  // before the handler opens the sheet.
  QTimer::singleShot(0, [button, title] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = widget->isVisible() ? widget->findChild<QDialogButtonBox*>() : nullptr;
      if (!box || !box->button(button)) continue;
      *title = widget->windowTitle().toStdString();
      box->button(button)->click();
      return;
    }
  });
}

TEST(SettingsCommandsTest, GeneralRunsThePreferencesAndPostsByTheAnswer) {
  ClearCommands();
  RegisterSettingsCommands();
  ASSERT_NE(CreateApplication(), nullptr);
  const CommandEntry* entry = FindCommand(command_ids::kPreferencesGeneral);
  ASSERT_NE(entry, nullptr);
  Document document;
  struct Case {
    QDialogButtonBox::StandardButton button;
    int32_t level, p1;
  } cases[] = {{QDialogButtonBox::Ok, DOCUMENT_CHANGED, 2}, {QDialogButtonBox::Cancel, REDRAW_ALL, 0}};
  for (const Case& c : cases) {
    // Emptied for each case; otherwise the Cancel run would also count the event left by OK.
    InitEventList();
    std::string title;
    WhenPreferencesShown(c.button, &title);
    entry->handler(&document, nullptr);
    EXPECT_EQ(title, "Preferences");
    ASSERT_EQ(GetEventList().Count(), 1) << c.level;
    EXPECT_EQ(GetEventList().Pending(0).level, c.level);
    EXPECT_EQ(GetEventList().Pending(0).p1, c.p1);
  }
  InitEventList();
  FreeApplication();
  ClearCommands();
  Settle();
}

}  // namespace settings_commands_test
}  // namespace
}  // namespace vorlan
