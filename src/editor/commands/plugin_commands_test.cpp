// Plug-ins against the threads inside them: a reload ends a render, and the
// Browser's scanner in an endless plug-in Load, before the plug-in goes.
#include "editor/commands/plugin_commands.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/draw/draw_test_support.h"
#include "editor/draw/view_draw_pane.h"
#include "editor/window/main_window_commands_test_support.h"
#include "editor/window/render_control.h"
#include "geometry/polygon/polygon_creation.h"
#include "hang_guard.h"
#include "managers/browser/browser_thread.h"
#include "managers/browser/browser_window.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/event_list.h"
#include "platform/os/type_registry.h"
#include "render/render_test_support.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/script_hook.h"
#include "scene/script_plugin.h"
#include "script/script_system.h"
#include "script/script_test_fixture.h"
#include "temp_folder.h"

namespace vorlan::testing {
namespace {
namespace plugin_commands_test {

// Atomic because the render job's frame loop writes these two while the test reads them.
std::atomic<int32_t> framesCalls{0};
std::atomic<int32_t> pluginGoneInside{0};
// Needs no atomic: it is set before the render starts and only read while the loop runs.
int32_t filterUser = 0;

bool PluginLoaded() {
  ScriptPluginList* list = GetScriptPluginList();
  return list && list->GetFirst();
}

// A frame loop that asks the plug-in's filter until the job is stopped, as a
// render evaluating a plug-in track calls into its engine.
int32_t FramesInsidePlugin(RenderJob* job) {
  static const uint8_t head[4] = {'T', 'E', 'S', 'T'};
  while (!job->breakThread->TestBreak()) {
    // Looked up again on each pass, so no pointer to the hook is kept from one pass to the next. A
    // null result means the plug-in went while the render was still inside the loop.
    ScriptFilterHook* filter = FindFilterHook(filterUser);
    if (!filter) {
      pluginGoneInside = 1;
      break;
    }
    filter->fileType.Recognize("/tmp/scene.tst", head, 4, filterUser);
    ++framesCalls;
  }
  // Checked once more after the loop, since a break may arrive before a lookup fails. The reload
  // has to wait for this function to return before it frees the plug-in, so the plug-in must still
  // be there.
  if (!PluginLoaded()) pluginGoneInside = 1;
  return RENDER_FINISHED;
}

// Gives each test a script system, an empty folder for its scripts and zeroed counters. It
// installs StopPluginCallers as the function a reload calls first, so the tests go through the
// same stop as the program, and puts the previous one back afterwards.
class PluginReloadTest : public MainWindowCommandTest {
 protected:
  void SetUp() override {
    MainWindowCommandTest::SetUp();
    ASSERT_EQ(InitScriptSystem(), 1);
    ASSERT_TRUE(folder.Made());
    dir = folder.Root();
    framesCalls = 0;
    pluginGoneInside = 0;
    previousStop = SetScriptCallersStop(&StopPluginCallers);
  }
  void TearDown() override {
    // No plug-in of a test outlives it.
    if (ScriptHookList* hooks = GetScriptHookList()) hooks->FreeAll();
    if (ScriptPluginList* plugins = GetScriptPluginList()) plugins->FreeAll();
    SetScriptCallersStop(previousStop);
    MainWindowCommandTest::TearDown();
  }

  test::TempFolder folder{"plugins"};
  std::string dir;
  ScriptCallersStop previousStop = nullptr;
};

// The filter is called in a loop by a render while the main thread reloads. The reload has to end
// the job first and only then free the plug-in.
TEST_F(PluginReloadTest, AReloadEndsTheRenderInsideAPluginBeforeItFreesThePlugin) {
  int16_t id = 0;
  // The script needs a type id that nothing else has registered, so a free one is asked for and
  // written into its text.
  ASSERT_EQ(TypeRegistry::FreeId(&id), 1);
  const std::string plugin = dir + "/filter.kav";
  std::ofstream(plugin) << "main() { RegisterFilterHook(" + std::to_string(id) + R"(, "Held", "recognize", "", "", ""); }
recognize(head, name) { var i; for (i = 0; i < 20; i++) {} return 1; }
)";
  test::CaptureConsole console;
  ASSERT_EQ(LoadPlugin(plugin.c_str(), kPluginEngineKind), 1);
  ScriptHook* hook = FindHookOfKind(SCRIPT_HOOK_FILTER, 0);
  ASSERT_NE(hook, nullptr) << console.Text();
  // The loop finds the filter by this number, so it must be set before the render is started.
  filterUser = static_cast<ScriptFilterHook*>(hook)->fileType.user;

  // Only the frame loop is replaced; the editor pane binding is taken over from the current
  // stages.
  StagesScope scope(RenderStageFunctions{.renderFrames = &FramesInsidePlugin,
                                         .bindEditorPane = GetRenderStages().bindEditorPane.Get()});
  document->GetRenderSettings()->width = 32;
  document->GetRenderSettings()->height = 24;
  ASSERT_EQ(RenderToPictureWindow(&window), 1);
  // The wait that follows lasts until the filter has answered 20 times, so the reload is sure to
  // meet a loop that is already running. Events are processed meanwhile.
  RenderJob* job = GetPictureRenderJob();
  while (framesCalls.load() < 20) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

  console.Clear();
  EXPECT_EQ(ReloadPlugins(), 1);
  EXPECT_FALSE(job->IsRunning());
  EXPECT_EQ(pluginGoneInside.load(), 0);
  // The script was loaded by its path in the temporary folder, and the reload does not bring it
  // back.
  EXPECT_FALSE(PluginLoaded());
  EXPECT_EQ(FindFilterHook(filterUser), nullptr);
  // The job object outlives its render, so the scene it still holds is freed here.
  job->document.FreeContents();
}

// File > Reload Plug-ins while the Browser's scanner loops in a plug-in
// format's Load: the script stops, the scanner ends, the plug-in goes.
TEST_F(PluginReloadTest, AReloadEndsTheBrowsersScanInsideAnEndlessLoad) {
  int16_t id = 0;
  ASSERT_EQ(TypeRegistry::FreeId(&id), 1);
  const std::string plugin = dir + "/endless.kav";
  // The recognizer accepts a file whose first byte is 69, the letter E, which is how the scene
  // file written below begins. The loader prints one line and then never returns by itself.
  std::ofstream(plugin) << "main() { RegisterFilterHook(" + std::to_string(id) + R"(, "Endless", "r", "l", "", ""); }
r(head, name) { return head[0] == 69; }
l(file, doc, a, b, c, d) { println("looping"); while (1) {} }
)";
  const std::string scene = dir + "/a.end";
  std::ofstream(scene) << "ENDLESS";
  // Created before the plug-in is loaded, so the line cannot be printed before the watch is
  // listening.
  test::ConsoleWatch looping("looping");
  ASSERT_EQ(LoadPlugin(plugin.c_str(), kPluginEngineKind), 1);
  ASSERT_NE(FindHookOfKind(SCRIPT_HOOK_FILTER, 0), nullptr);
  window.Command(command_ids::kBrowser);
  auto* browser = dynamic_cast<BrowserWindow*>(GetApplication()->layoutWindows[LAYOUT_BROWSER]);
  ASSERT_NE(browser, nullptr);
  browser->StartJob(scene.c_str(), 1, BROWSER_JOB_FILE, 0);
  // From here on the scanner is known to be inside the endless loop, not merely about to start.
  ASSERT_TRUE(looping.Wait());

  // Without a guard, a reload that failed to stop the script would block the test for good.
  // Dismiss returning false below means the guard did not have to step in.
  test::HangGuard guard;
  EXPECT_EQ(ReloadPlugins(), 1);
  EXPECT_FALSE(guard.Dismiss());
  EXPECT_FALSE(browser->GetThread()->IsRunning());
  EXPECT_FALSE(PluginLoaded());
  // The scan that was cut short leaves no entry in the catalog.
  EXPECT_EQ(browser->GetCatalog()->GetFirst(), nullptr);
}

// A plug-in command that builds a pyramid from points and polygons only: the
// command tells the managers the document changed, and the views draw the
// pyramid as they draw the same mesh made from the menus.
TEST_F(PluginReloadTest, AMeshAPluginCommandBuildsShowsInTheManagersAndTheViews) {
  // The script makes 5 points, 4 triangles and 1 quadrangle: points 0 to 3 are the base and point
  // 4 is the apex.
  const std::string plugin = dir + "/pyramid.kav";
  std::ofstream(plugin) << R"(main() { RegisterMenuHook("Pyramid", "Pyramid"); }
Pyramid(doc) {
  var o = doc->NewPolygonObject("Pyramid", nil, nil, 5, 0, 4, 1);
  o->SetPoint(0, vector(-40, -20, 0)); o->SetPoint(1, vector(40, -20, 0));
  o->SetPoint(2, vector(40, -20, 60)); o->SetPoint(3, vector(-40, -20, 60));
  o->SetPoint(4, vector(0, 30, 30));
  o->SetTriangle(0, 0, 1, 4); o->SetTriangle(1, 1, 2, 4);
  o->SetTriangle(2, 2, 3, 4); o->SetTriangle(3, 3, 0, 4);
  o->SetQuadrangle(0, 0, 3, 2, 1);
  o->UpdateObject();
}
)";
  test::CaptureConsole console;
  ASSERT_EQ(LoadPlugin(plugin.c_str(), kPluginEngineKind), 1) << console.Text();
  // Emptied after the load, so the one event counted below can only come from the command.
  GetEventList().Init();
  ASSERT_EQ(RunPluginHookCommand(document, &window, kMenuHookFirstId), 1);
  EXPECT_EQ(console.Text(), "");
  ASSERT_EQ(GetEventList().Count(), 1);
  EXPECT_EQ(GetEventList().Pending(0).level, DOCUMENT_CHANGED);

  SceneObject* made = document->GetFirstObject();
  ASSERT_NE(made, nullptr);
  // The comparison mesh gets the same counts and then the same points and faces, so any difference
  // in the drawing must come from how the script's object was finished.
  PolygonObject* menu = CreatePolygonObject("Menu", 5, 0, 4, 1);
  ASSERT_NE(menu, nullptr);
  std::copy(made->GetPoints(), made->GetPoints() + 5, menu->GetPoints());
  std::copy(made->GetTriangles(), made->GetTriangles() + 4, menu->GetTriangles());
  std::copy(made->GetQuadrangles(), made->GetQuadrangles() + 1, menu->GetQuadrangles());
  // Edges are derived from the faces, so this has to follow the copying of the triangles and
  // quadrangles.
  ASSERT_EQ(BuildEdges(menu), 1);
  menu->Update();

  // Each call uses a new port and pane, so the log holds the lines of one object only.
  auto wireframe = [&](SceneObject* object) {
    RecordingPort port;
    ViewDrawPane pane;
    pane.Init(document, nullptr, &port, nullptr, nullptr, 0, 1, 0);
    SetAxisView(pane, PROJECTION_FRONT);
    EXPECT_EQ(pane.DrawPolygonObject(object, object->GetPoints(), nullptr, nullptr, 0, 1, 1, 0), 1);
    std::vector<std::string> lines;
    for (const std::string& entry : port.log) {
      if (entry.rfind("line ", 0) == 0) lines.push_back(entry);
    }
    return lines;
  };
  const std::vector<std::string> drawn = wireframe(made);
  // The faces have 4 * 3 + 4 = 16 sides and each edge is shared by two faces, which leaves 8
  // lines: 4 around the base and 4 up to the apex.
  EXPECT_EQ(drawn.size(), 8u);
  EXPECT_EQ(drawn, wireframe(menu));
  // This mesh was never inserted into the document, so the test deletes it itself.
  menu->Delete(1);
}

// The manual's example plug-ins, as they ship in samples/plugins: each loads
// without a message and registers its command, and the commands do what the
// manual says.
TEST_F(PluginReloadTest, TheSamplePluginsLoadAndTheirCommandsWork) {
  const std::filesystem::path samples = VORLAN_SOURCE_DIR "/samples/plugins";
  std::vector<std::string> menus;
  test::CaptureConsole console;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    if (entry.path().extension() != ".kav") continue;
    ASSERT_EQ(LoadPlugin(entry.path().c_str(), kPluginEngineKind), 1) << entry.path();
    EXPECT_EQ(console.Text(), "") << entry.path();
    // Index 0 is read after each load. The two different names expected below come out only if the
    // newest menu hook is found first.
    ScriptHook* hook = FindHookOfKind(SCRIPT_HOOK_MENU, 0);
    ASSERT_NE(hook, nullptr) << entry.path();
    menus.push_back(hook->GetMenuText());
  }
  // A directory is read in no fixed order, so the names are sorted before they are compared.
  std::sort(menus.begin(), menus.end());
  EXPECT_EQ(menus, (std::vector<std::string>{"Add pyramid", "Lift active object"}));

  // Finds the item by its text, because its index depends on the order of loading. The search ends
  // at the first index without a hook and then gives 0, which the callers' checks against 1 would
  // catch.
  auto run = [&](const char* text) {
    for (int32_t n = 0; ScriptHook* hook = FindHookOfKind(SCRIPT_HOOK_MENU, n); ++n) {
      if (std::string(hook->GetMenuText()) == text) return RunPluginHookCommand(document, &window, kMenuHookFirstId + n);
    }
    return 0;
  };
  // Without an active object the lift says so.
  ASSERT_EQ(run("Lift active object"), 1);
  EXPECT_EQ(console.Text(), "Please select an object first.\n");
  ASSERT_EQ(run("Add pyramid"), 1);
  SceneObject* pyramid = document->GetFirstObject();
  ASSERT_NE(pyramid, nullptr);
  EXPECT_STREQ(pyramid->GetName(), "Pyramid");
  EXPECT_EQ(pyramid->GetEdgeCount(), 8);
  document->SetActiveObject(pyramid);
  ASSERT_EQ(run("Lift active object"), 1);
  EXPECT_EQ(pyramid->GetPosition().y, 100.0f);
}

}  // namespace plugin_commands_test
}  // namespace
}  // namespace vorlan::testing
