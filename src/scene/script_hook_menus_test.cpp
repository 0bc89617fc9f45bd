/*
 * Checks the menu rebuilds on a real dialog window: hooks go into the application's list, a
 * rebuild runs, and the title of the menu that holds an item id is compared. The fixture creates
 * the application first, because the hook list hangs on it, and then lends it the opened window as
 * main window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <string>

#include "platform/gui/dialog_window.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/script_hook.h"

namespace vorlan {
namespace {
namespace script_hook_menus_test {

constexpr int32_t kMainWindowTemplate = 182;
constexpr int32_t kHookTag = 1;

class MenuHook : public ScriptHook {
 public:
  explicit MenuHook(const char* text) { StrCopyBounded(text_, text, sizeof text_); }
  int32_t GetKind() override { return SCRIPT_HOOK_MENU; }
  const char* GetMenuText() override { return text_; }
  char text_[64] = {};
};

// Takes only the label from MenuHook; the overridden kind makes the rebuilds count it as a filter.
class FilterHook : public MenuHook {
 public:
  FilterHook(const char* name, int32_t saver, int32_t options) : MenuHook(name), saver_(saver), options_(options) {}
  int32_t GetKind() override { return SCRIPT_HOOK_FILTER; }
  int32_t HasSaver() override { return saver_; }
  int32_t HasOptions() override { return options_; }
  int32_t saver_, options_;
};

class HookMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    ASSERT_NE(window.Open(), nullptr);
    application->mainWindow = &window;
  }
  void TearDown() override {
    // The window belongs to the fixture, so the application lets go of it before it closes.
    application->mainWindow = nullptr;
    window.Close();
    FreeApplication();
  }
  // The title of the menu that holds the item, or "" without one.
  std::string MenuOf(int32_t id) {
    for (QAction* action : window.GetHwnd()->findChildren<QAction*>()) {
      if (action->menu() || action->data().toInt() != id) continue;
      auto* menu = qobject_cast<QMenu*>(action->parent());
      // The question mark tells an item outside a menu from one that does not exist.
      return menu ? menu->title().toStdString() : "?";
    }
    return "";
  }
  void Add(ScriptHook* hook) { GetScriptHookList()->AddFirst(hook); }

  Application* application = nullptr;
  DialogWindow window{kMainWindowTemplate};
};

// 45 hooks are added from Tool 44 down to Tool 0, so Tool 0 ends at the front and gets 30000, Tool
// 39 gets 30039 and the last five get no item.
TEST_F(HookMenusTest, MenuHooksFillThePlugInsMenuUpTo40AndRebuildingReplacesThem) {
  // The list keeps the newest first.
  for (int32_t i = 44; i >= 0; --i) Add(new (kHookTag) MenuHook(("Tool " + std::to_string(i)).c_str()));
  RebuildMenuHookMenu();
  EXPECT_EQ(MenuOf(30000), "Plug-ins");
  EXPECT_EQ(MenuOf(30039), "Plug-ins");
  EXPECT_EQ(MenuOf(30040), "") << "at most 40";
  GetScriptHookList()->FreeAll();
  Add(new (kHookTag) MenuHook("Only"));
  RebuildMenuHookMenu();
  EXPECT_EQ(MenuOf(30000), "Plug-ins");
  EXPECT_EQ(MenuOf(30001), "") << "the old items went";
}

// From the front the list runs Saves, Not a filter, Options only. The menu hook uses up no number,
// so the filters are 0 and 1 and their items 45000 and 55001.
TEST_F(HookMenusTest, FilterHooksNumberEveryFilterAndShowSaversAndOptionsApart) {
  Add(new (kHookTag) FilterHook("Options only", 0, 1));
  Add(new (kHookTag) MenuHook("Not a filter"));
  Add(new (kHookTag) FilterHook("Saves", 1, 0));
  RebuildFilterHookMenus();
  EXPECT_EQ(MenuOf(45000), "Save As");
  EXPECT_EQ(MenuOf(45001), "");
  EXPECT_EQ(MenuOf(55000), "");
  EXPECT_EQ(MenuOf(55001), "Preferences") << "the second filter keeps its number";
  // No main window: nothing to do.
  application->mainWindow = nullptr;
  RebuildFilterHookMenus();
  RebuildMenuHookMenu();
  RebuildPluginTrackMenu();
}

}  // namespace script_hook_menus_test
}  // namespace
}  // namespace vorlan
