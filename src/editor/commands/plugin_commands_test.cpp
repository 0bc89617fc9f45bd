// Plug-ins against the render jobs: a reload ends a render that is inside a
// plug-in before the plug-in goes.
#include "editor/commands/plugin_commands.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "editor/window/main_window_commands_test_support.h"
#include "editor/window/render_control.h"
#include "platform/os/type_registry.h"
#include "render/render_test_support.h"
#include "scene/script_hook.h"
#include "scene/script_plugin.h"
#include "script/script_system.h"
#include "script/script_test_fixture.h"

namespace vorlan::testing {
namespace {
namespace plugin_commands_test {

std::atomic<int32_t> framesCalls{0};
std::atomic<int32_t> pluginGoneInside{0};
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
    ScriptFilterHook* filter = FindFilterHook(filterUser);
    if (!filter) {
      pluginGoneInside = 1;
      break;
    }
    filter->fileType.Recognize("/tmp/scene.tst", head, 4, filterUser);
    ++framesCalls;
  }
  if (!PluginLoaded()) pluginGoneInside = 1;
  return RENDER_FINISHED;
}

class PluginReloadTest : public MainWindowCommandTest {
 protected:
  void SetUp() override {
    MainWindowCommandTest::SetUp();
    ASSERT_EQ(InitScriptSystem(), 1);
    char pattern[] = "/tmp/vorlan-plugins-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    framesCalls = 0;
    pluginGoneInside = 0;
    previousStop = SetScriptCallersStop(&StopPluginCallers);
  }
  void TearDown() override {
    SetScriptCallersStop(previousStop);
    MainWindowCommandTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::string dir;
  ScriptCallersStop previousStop = nullptr;
};

TEST_F(PluginReloadTest, AReloadEndsTheRenderInsideAPluginBeforeItFreesThePlugin) {
  int16_t id = 0;
  ASSERT_EQ(TypeRegistry::FreeId(&id), 1);
  const std::string plugin = dir + "/filter.kav";
  std::ofstream(plugin) << "main() { RegisterFilterHook(" + std::to_string(id) + R"(, "Held", "recognize", "", "", ""); }
recognize(head, name) { var i; for (i = 0; i < 20; i++) {} return 1; }
)";
  test::CaptureConsole console;
  ASSERT_EQ(LoadPlugin(plugin.c_str(), kPluginEngineKind), 1);
  ScriptHook* hook = FindHookOfKind(SCRIPT_HOOK_FILTER, 0);
  ASSERT_NE(hook, nullptr) << console.Text();
  filterUser = static_cast<ScriptFilterHook*>(hook)->fileType.user;

  RenderStages stages;
  stages.bindEditorPane = GetRenderStages().bindEditorPane;
  stages.renderFrames = &FramesInsidePlugin;
  StagesScope scope(stages);
  document->GetRenderSettings()->width = 32;
  document->GetRenderSettings()->height = 24;
  ASSERT_EQ(RenderToPictureWindow(&window), 1);
  RenderJob* job = GetPictureRenderJob();
  while (framesCalls.load() < 20) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

  console.Clear();
  EXPECT_EQ(ReloadPlugins(), 1);
  EXPECT_FALSE(job->IsRunning());
  EXPECT_EQ(pluginGoneInside.load(), 0);
  EXPECT_FALSE(PluginLoaded());
  EXPECT_EQ(FindFilterHook(filterUser), nullptr);
  job->document.FreeContents();
}

}  // namespace plugin_commands_test
}  // namespace
}  // namespace vorlan::testing
