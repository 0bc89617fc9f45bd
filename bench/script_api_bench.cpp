// Creating an engine with the whole script API, against an engine with the
// engine's own start hook only. The aim is below 10 ms once every class of
// the API registers; nothing here asserts it.
//
// A script walking a scene of N, 2N, 4N and 8N boxes, each box with a child:
// every object visited by GetNext and GetDown, the top level again backwards
// by GetPrev and each child's GetUp, names read, and the last box found by
// name ten times. Each step is one call, so the time should double with N.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "animation/animation_types.h"
#include "platform/os/console.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene_load_support.h"
#include "script/compile_script.h"
#include "script/script_blocks.h"
#include "script/script_engine.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script_api/instance_wrappers.h"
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

// Keeps what a failed run printed for its error.
class KeptConsole : public Console {
 public:
  void Append(const char* text) override { text_ += text; }
  std::string text_;
};

const char kWalk[] =
    "walk(op) {\n"
    "  var n = 0, last = nil;\n"
    "  while (op) {\n"
    "    n += sizeof(op->GetName()) > 0;\n"
    "    var child = op->GetDown();\n"
    "    if (child) n += walk(child) + (child->GetUp() != nil);\n"
    "    last = op;\n"
    "    op = op->GetNext();\n"
    "  }\n"
    "  for (op = last; op; op = op->GetPrev()) n++;\n"
    "  return n;\n"
    "}\n"
    "main(doc, name) {\n"
    "  var n = walk(doc->GetFirstObject()), i;\n"
    "  for (i = 0; i < 10; i++) n += doc->FindObject(name) != nil;\n"
    "  return n;\n"
    "}\n";

void BM_ScriptWalksTheScene(benchmark::State& state) {
  RegisterSceneLoading();
  InstallScriptApi();
  KeptConsole console;
  Console* old = SetConsole(&console);
  CreateApplication();
  auto* document = new (4714) Document();
  const int64_t count = state.range(0);
  Boxes(document, count);
  for (SceneObject* box = document->GetFirstObject(); box; box = box->GetNext())
    document->InsertObject(MakeBoxMesh("Child", 0.5f, 0.5f, 0.5f), box, nullptr, 0);
  const std::string path = (std::filesystem::temp_directory_path() / "vorlan_walk_bench.kav").string();
  std::ofstream(path) << kWalk;
  ScriptEngine engine;
  engine.Init(4096);
  if (!CompileScript(&engine, path.c_str(), 0)) state.SkipWithError(("compile failed: " + console.text_).c_str());
  char last[32];
  std::snprintf(last, sizeof last, "Box%lld", static_cast<long long>(count - 1));
  for (auto _ : state) {
    // Arguments wait in the variable slots (roots) while the next is made.
    ScriptValue* doc = GetScriptVariable(&engine, 0);
    doc->SetObject(MakeScriptDocument(&engine, document));
    ScriptValue* name = GetScriptVariable(&engine, 1);
    ScriptStringBlock* text = NewScriptString(&engine, int32_t(std::strlen(last)));
    std::memcpy(text->text, last, std::strlen(last));
    name->SetString(text);
    ScriptValue values[3] = {{}, *doc, *name};
    if (!CallScriptFunction(&engine, InternScriptName("main"), 3, values) || values[0].GetLong() != 5 * count + 10)
      state.SkipWithError(("walk failed: " + console.text_).c_str());
  }
  engine.Free();
  document->Delete(1);
  FreeApplication();
  SetConsole(old);
}
BENCHMARK(BM_ScriptWalksTheScene)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);

// N keys made in time order on a position sequence, each then moved one frame
// later (the last first) and cloned into a sequence of another object.
const char kKeys[] =
    "main(doc, n) {\n"
    "  var o = doc->GetFirstObject(), track = o->NewTrack(TRACK_POSITION, nil);\n"
    "  var seq = track->NewSequence(0, 100000), i, k, last;\n"
    "  var copy = o->GetNext()->NewTrack(TRACK_POSITION, nil)->NewSequence(0, 100000);\n"
    "  for (i = 0; i < n; i++) last = seq->NewKey(float(i) / 25.0);\n"
    "  for (k = last; k; k = k->GetPrev()) k->SetTime(k->GetTime() + 1.0 / 25.0);\n"
    "  for (k = seq->GetFirstKey(), i = 0; k; k = k->GetNext(), i++) copy->CloneKey(k->GetTime(), k);\n"
    "  return i;\n"
    "}\n";

void BM_ScriptMakesMovesAndClonesKeys(benchmark::State& state) {
  RegisterSceneLoading();
  RegisterAnimationTypes();
  InstallScriptApi();
  KeptConsole console;
  Console* old = SetConsole(&console);
  CreateApplication();
  const int64_t count = state.range(0);
  const std::string path = (std::filesystem::temp_directory_path() / "vorlan_keys_bench.kav").string();
  std::ofstream(path) << kKeys;
  for (auto _ : state) {
    state.PauseTiming();
    auto* document = new (4714) Document();
    Boxes(document, 2);
    ScriptEngine engine;
    engine.Init(4096);
    const bool compiled = CompileScript(&engine, path.c_str(), 0);
    ScriptValue* doc = GetScriptVariable(&engine, 0);
    doc->SetObject(MakeScriptDocument(&engine, document));
    ScriptValue values[3] = {{}, *doc, {}};
    values[2].SetLong(int32_t(count));
    state.ResumeTiming();
    const bool ran = compiled && CallScriptFunction(&engine, InternScriptName("main"), 3, values) &&
                     values[0].GetLong() == count;
    state.PauseTiming();
    engine.Free();
    document->Delete(1);
    state.ResumeTiming();
    if (!ran) {
      state.SkipWithError(("keys failed: " + console.text_).c_str());
      break;
    }
  }
  FreeApplication();
  SetConsole(old);
}
BENCHMARK(BM_ScriptMakesMovesAndClonesKeys)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
