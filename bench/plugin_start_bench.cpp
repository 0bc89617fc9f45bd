// Start-up's plug-in walk over 20 small plug-ins: each gets an engine of its
// own with the whole script API, compiles its file and runs its main, which
// registers a menu hook. Beside it, 20 bare engines with the API and nothing
// compiled, which is the share the API's registration takes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scene/documents/application.h"
#include "scene/script_hook.h"
#include "scene/script_plugin.h"
#include "script/compile_script.h"
#include "script/script_engine.h"
#include "script_api/script_api.h"

namespace vorlan {
namespace {

constexpr int kPlugins = 20;

// A PLUGIN folder of kPlugins files, removed at the end.
struct PluginFolder {
  PluginFolder() {
    char pattern[] = "/tmp/vorlan-plugin-bench-XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
    for (int n = 0; n < kPlugins; ++n) {
      std::ofstream(path + "/tool" + std::to_string(n) + ".kav")
          << "main() { RegisterMenuHook(\"Tool " << n << "\", \"run\"); }\n"
          << "run(doc) { var i, sum = 0; for (i = 0; i < 10; i++) sum += i; return sum; }\n";
    }
  }
  ~PluginFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

void BM_TwentyPluginsLoad(benchmark::State& state) {
  InstallScriptApi();
  RegisterScriptFileType();
  CreateApplication();
  PluginFolder folder;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadPluginFolder(folder.path.c_str()));
    state.PauseTiming();
    GetScriptHookList()->FreeAll();
    GetScriptPluginList()->FreeAll();
    state.ResumeTiming();
  }
  FreeApplication();
}

void BM_TwentyEnginesWithApi(benchmark::State& state) {
  InstallScriptApi();
  for (auto _ : state) {
    for (int n = 0; n < kPlugins; ++n) {
      ScriptEngine engine;
      benchmark::DoNotOptimize(engine.Init(512));
      engine.Free();
    }
  }
}

BENCHMARK(BM_TwentyPluginsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwentyEnginesWithApi)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
