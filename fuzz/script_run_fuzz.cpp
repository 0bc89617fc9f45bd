// Script sources and compiled script files are outside input, and what they
// hold runs: arbitrary bytes are compiled (a compiled file is known by its
// signature) and, when they compile, main runs under a memory cap and a bound
// on its instructions, so every run ends. The collector's test hook collects
// every few instructions, which also moves the code and data under the run;
// with it on the loop runs the single instructions only. An input of odd
// length runs a second time without the hook, through the fused steps, when
// the first run ended within the bound (so the second, doing the same work,
// ends too): both must end alike (the error and its line, and a number
// answered), unless a finalizer or the clock may tell the runs apart.
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_file_support.h"
#include "platform/os/console.h"
#include "script/compiled_script.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_heap.h"
#include "script/script_interface.h"
#include "script/script_native.h"
#include "script/script_space.h"
#include "script/script_state.h"

namespace {

class SilentConsole : public vorlan::Console {
 public:
  void Append(const char*) override {}
};

// Instructions between forced collections, and collections before the run is
// stopped: about 100,000 instructions, a few hundredths of a second unoptimised.
constexpr int32_t kCollectPeriod = 2048;
constexpr uint64_t kCollectionLimit = 48;
// Bytes the script space may hold for one run (heap, stack, state).
constexpr uint64_t kSpaceCap = uint64_t(96) << 20;
// Value stack cells, which bound how deep constructors and finalizers nest
// run loops; each nested loop takes a frame of the dispatch loop on the
// machine stack, some 340 KB in the unoptimised fuzz build (about 1 KB
// optimised), so runs go on a thread whose stack holds the deepest nesting.
constexpr int32_t kStackCells = 2048;
constexpr size_t kThreadStackBytes = size_t(512) << 20;

void Refused(vorlan::ScriptEngine* e, vorlan::ScriptValue** sp, int32_t argc) {
  vorlan::NativeCall(e, sp, argc).ReturnNil();
}

// The library's ways out of the language: files in the program folder, file
// requesters, compiling other files and the editor's switches. Registered
// again, the names find a native that does nothing; the file class gives way
// to one without a constructor.
bool HideOutsideWorld(vorlan::ScriptEngine* engine) {
  return vorlan::RegisterScriptFunction(engine, "SysCompileFile", Refused) &&
         vorlan::RegisterScriptFunction(engine, "SysSetVorlanInfo", Refused) &&
         vorlan::RegisterScriptClass(engine, "file", nullptr) != nullptr;
}

// How a run ended: compiled at all, its error (0: none) and line, and what
// main answered.
struct Outcome {
  bool compiled = false;
  int32_t error = 0;
  int32_t line = 0;
  vorlan::ScriptValue result{};
};

Outcome RunOnce(const std::string& path, bool hook) {
  Outcome outcome;
  vorlan::ScriptEngine engine;
  if (!engine.Init(kStackCells)) return outcome;
  if (HideOutsideWorld(&engine) && vorlan::CompileScript(&engine, path.c_str(), 0)) {
    outcome.compiled = true;
    engine.state->interpreter.collectPeriod = hook ? kCollectPeriod : 0;
    engine.state->heap.requests = 0;
    engine.state->heap.requestLimit = kCollectionLimit;
    vorlan::ScriptValue result[1] = {};
    if (!vorlan::CallScriptFunction(&engine, 0, 1, result)) {
      outcome.error = engine.errorCode;
      outcome.line = engine.errorLine;
    }
    outcome.result = result[0];
    engine.state->heap.requestLimit = 0;
  }
  engine.Free();
  return outcome;
}

// Errors whose moment depends on the collections: the run stopped at its
// bound (1, also a damaged block) and no memory left (2).
bool Timed(int32_t error) { return error == vorlan::SCRIPT_ERR_BAD_TYPE || error == vorlan::SCRIPT_ERR_MEMORY; }

// A number or nil answered (a block's offset depends on the collections).
bool Plain(const vorlan::ScriptValue& v) {
  return v.type == vorlan::SV_NIL || v.type == vorlan::SV_LONG || v.type == vorlan::SV_FLOAT;
}

void RunInput(const std::string& path, bool twice, bool compare) {
  const Outcome single = RunOnce(path, true);
  if (!twice || !single.compiled || Timed(single.error)) return;
  const Outcome stepped = RunOnce(path, false);
  if (!compare || Timed(stepped.error)) return;
  bool same = stepped.error == single.error && (single.error == 0 || stepped.line == single.line);
  if (same && single.error == 0 && (Plain(single.result) || Plain(stepped.result)))
    same = single.result.type == stepped.result.type && single.result.w1 == stepped.result.w1;
  if (!same) {
    std::fprintf(stderr, "steps and single instructions differ: error %d line %d against %d line %d, answer %d:%08x against %d:%08x\n",
                 stepped.error, stepped.line, single.error, single.line, stepped.result.type, stepped.result.w1,
                 single.result.type, single.result.w1);
    std::abort();
  }
}

struct Input {
  std::string path;
  bool twice;
  bool compare;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SilentConsole console;
  static const bool set = (vorlan::SetConsole(&console), vorlan::SetScriptSpaceCap(kSpaceCap), true);
  (void)set;
  const std::string& path = vorlan::FuzzInputPath("input.kav");
  if (!vorlan::WriteFuzzInput(path, data, size)) return 0;
  // Finalizers run at collections, and the clock moves: either may make the
  // runs differ without a fault.
  const std::string text(reinterpret_cast<const char*>(data), size);
  Input input{path, size % 2 == 1,
              text.find("finalize") == std::string::npos && text.find("time") == std::string::npos &&
                  !vorlan::IsCompiledScript(data, size)};

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kThreadStackBytes);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    const Input& in = *static_cast<const Input*>(p);
    RunInput(in.path, in.twice, in.compare);
    return nullptr;
  };
  if (pthread_create(&thread, &attributes, body, &input) == 0) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return 0;
}
