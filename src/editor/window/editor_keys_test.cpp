// The main window's single keys as the user types them on a real X server
// (xdotool): a menu left with Escape, whether opened by a click or by Alt and
// its letter, leaves the letters of the menu titles to their commands; keys
// typed during a long command or a plug-in's script run theirs after it. Runs
// under Xvfb in the x11 pass of `make test`, skips elsewhere.
#include <QApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "editor/commands/boolean_commands.h"
#include "editor/window/editor_commands.h"
#include "editor/window/hand_test_support.h"
#include "editor/window/main_window_commands_test_support.h"
#include "editor/window/script_stop_watch.h"
#include "geometry/boolean/boolean_command.h"
#include "geometry/boolean/boolean_state.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/gui/key_state.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/math/vector.h"
#include "platform/os/text.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/script_hook.h"
#include "scene/script_plugin.h"
#include "script/script_system.h"
#include "script/script_test_fixture.h"
#include "temp_folder.h"

namespace vorlan::testing {
namespace {
namespace editor_keys_test {

class SingleKeysX11Test : public MainWindowCommandTest {
 protected:
  void SetUp() override {
    MainWindowCommandTest::SetUp();
    if (!OnXServer()) GTEST_SKIP() << "needs the xcb platform and xdotool";
    RegisterEditorCommands();
    window.scriptedInput = false;
    ClearKeyState();
    window.GetHwnd()->activateWindow();
    ASSERT_TRUE(ServeUntil([this] { return window.GetHwnd()->isActiveWindow(); }));
  }
  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (OnXServer()) XdoTool("keyup alt keyup Escape mouseup 1");
    Settle();
    ClearKeyState();
    MainWindowCommandTest::TearDown();
  }
  // Main-loop steps, as the program runs them, until done answers true; false
  // after 3 s.
  static bool StepUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > 3000) return false;
      Settle();
    }
    return true;
  }
  void ClickView() {
    QWidget* client = ClientOf(window);
    const QPoint at(client->width() / 2, client->height() / 2);
    ASSERT_TRUE(ClickViewByHand(window, at)) << "the click did not come, or its drag did not end";
  }
  bool ToolIs(int32_t mode) { return document->GetToolMode() == mode; }
};

TEST_F(SingleKeysX11Test, TitleLettersRunTheirCommandsAfterAMenuWasLeftWithEscape) {
  // The letters of the titles Objects, Render, Tools, Edit and Window, and P,
  // which is no title's letter.
  const struct Key {
    const char* key;
    std::function<bool()> ran;
  } keys[] = {
      {"o", [this] { return ToolIs(1); }},  // Object
      {"r", [this] { return ToolIs(2); }},  // Object Axis
      {"t", [this] { return ToolIs(3); }},  // Texture
      {"e", [this] { return ToolIs(6); }},  // Edges
      {"w", [this] { return document->GetAxisLocks(document->GetEditAction())->world == 1; }},
      {"p", [this] { return ToolIs(5); }},  // Points
  };
  for (MenuHand hand : {MenuHand::kClick, MenuHand::kAltLetter}) {
    SCOPED_TRACE(hand == MenuHand::kClick ? "File opened by a click" : "File opened by Alt+F");
    document->SetToolMode(TOOL_CAMERA);
    document->GetAxisLocks(document->GetEditAction())->world = 0;
    ClickView();
    ASSERT_TRUE(OpenMenuByHand(window, 0, hand));
    ASSERT_TRUE(EscapeByHand());
    ClickView();
    for (const Key& k : keys) {
      XdoTool(std::string("key ") + k.key);
      StepUntil([&] { return MenuPopupOpen() || k.ran(); });
      EXPECT_FALSE(MenuPopupOpen()) << k.key << " opened a menu";
      EXPECT_TRUE(k.ran()) << k.key << " did not run its command";
      while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
  }
}

// A Boolean of two spheres of 160 segments runs for seconds. The letters typed
// meanwhile run their commands after it, once each, in the order typed (Edges,
// then the world lock, which a second W would take back, then Points); the
// Escape that stops it reaches no window.
TEST_F(SingleKeysX11Test, KeysTypedDuringABooleanRunTheirCommandsAfterIt) {
  // The dispatch's entry, as the program's start makes it.
  RegisterBooleanCommands();
  RegisterEditorCommands();
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "stopped by Escape" : "run to the end");
    // Names of their own: the first run's result carries the operands' names.
    const char* a = escape ? "Stone" : "Ball";
    const char* b = escape ? "Pebble" : "Orb";
    PolygonObject* ball = MakeSphereMesh(160, 100.0f, Vector());
    PolygonObject* orb = MakeSphereMesh(160, 100.0f, Vector(60.0f, 30.0f, 0.0f));
    ASSERT_TRUE(ball && orb);
    ball->SetName(a);
    orb->SetName(b);
    document->InsertObject(orb, nullptr, nullptr, 0);
    document->InsertObject(ball, nullptr, nullptr, 0);
    BooleanSettings* settings = GetBooleanSettings();
    StrCopyBounded(settings->object_a, a, kBooleanNameLength);
    StrCopyBounded(settings->object_b, b, kBooleanNameLength);
    settings->mode = BOOLEAN_PLUS;
    GetApplication()->optionDialogs = 0;
    document->SetToolMode(TOOL_CAMERA);
    document->GetAxisLocks(document->GetEditAction())->world = 0;
    const uint32_t presses = KeyPressCount('P');
    KeyPressWatch watch(Qt::Key_Escape);
    {
      HandAtWork hand([escape] { XdoTool(escape ? "key e w p Escape" : "key e w p"); });
      window.Command(command_ids::kToolsBoolean);
    }
    GetApplication()->optionDialogs = 1;
    EXPECT_EQ(KeyPressCount('P'), presses + 1) << "P came after the Boolean";
    EXPECT_TRUE(ToolIs(TOOL_CAMERA)) << "a key ran its command during the Boolean";
    EXPECT_EQ(document->GetFirstObject() == ball, escape) << "a result, or none after Escape";
    StepUntil([this] { return ToolIs(5); });
    Settle();
    EXPECT_TRUE(ToolIs(5)) << "Edges then Points";
    EXPECT_EQ(document->GetAxisLocks(document->GetEditAction())->world, 1);
    EXPECT_EQ(watch.presses, 0);
  }
}

// A plug-in command runs for a second and a half, or for good until Escape,
// on the interface thread. The letters typed meanwhile run their commands
// after it, once each, in the order typed; the Escape that stops the script
// reaches no window.
TEST_F(SingleKeysX11Test, KeysTypedDuringAPluginCommandRunTheirCommandsAfterIt) {
  test::TempFolder folder{"plugins"};
  ASSERT_TRUE(folder.Made());
  const std::string plugin = folder.Root() + "/run.kav";
  std::ofstream(plugin) << R"(var runs;
main() { runs = 0; RegisterMenuHook("Run", "Run"); }
Run(doc) {
  runs = runs + 1;
  var t = time();
  while (runs == 1 && time() - t < 1500) {}
  while (runs > 1) {}
}
)";
  ASSERT_EQ(InitScriptSystem(), 1);
  test::CaptureConsole console;
  ASSERT_EQ(LoadPlugin(plugin.c_str(), kPluginEngineKind), 1) << console.Text();
  InstallScriptStopWatch();
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "stopped by Escape" : "runs its time");
    console.Clear();
    document->SetToolMode(TOOL_CAMERA);
    document->GetAxisLocks(document->GetEditAction())->world = 0;
    const uint32_t presses = KeyPressCount('P');
    KeyPressWatch watch(Qt::Key_Escape);
    {
      HandAtWork hand([escape] { XdoTool(escape ? "key e w p Escape" : "key e w p"); });
      window.Command(kMenuHookFirstId);
    }
    EXPECT_EQ(console.Text().find("Stopped by the user") != std::string::npos, escape) << console.Text();
    EXPECT_EQ(KeyPressCount('P'), presses + 1) << "P came after the script";
    EXPECT_TRUE(ToolIs(TOOL_CAMERA)) << "a key ran its command during the script";
    StepUntil([this] { return ToolIs(5); });
    Settle();
    EXPECT_TRUE(ToolIs(5)) << "Edges then Points";
    EXPECT_EQ(document->GetAxisLocks(document->GetEditAction())->world, 1);
    EXPECT_EQ(watch.presses, 0);
  }
  RemoveScriptStopWatch();
  if (ScriptHookList* hooks = GetScriptHookList()) hooks->FreeAll();
  if (ScriptPluginList* plugins = GetScriptPluginList()) plugins->FreeAll();
}

}  // namespace editor_keys_test
}  // namespace
}  // namespace vorlan::testing
