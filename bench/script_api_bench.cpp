// Creating an engine with the whole script API, against an engine with the
// engine's own start hook only. The aim is below 10 ms once every class of
// the API registers; nothing here asserts it.
#include <benchmark/benchmark.h>

#include "script/script_engine.h"
#include "script_api/script_api.h"

namespace vorlan {
namespace {

void CreateEngines(benchmark::State& state) {
  for (auto _ : state) {
    ScriptEngine engine;
    benchmark::DoNotOptimize(engine.Init(512));
    engine.Free();
  }
}

void BM_EngineWithoutApi(benchmark::State& state) {
  CreateEngines(state);
}

void BM_EngineWithApi(benchmark::State& state) {
  InstallScriptApi();
  CreateEngines(state);
}

// The bare engine runs first, before the API's start hook is installed.
BENCHMARK(BM_EngineWithoutApi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineWithApi)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorlan
