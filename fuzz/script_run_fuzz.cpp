// Script sources and compiled script files are outside input, and what they
// hold runs: arbitrary bytes are compiled (a compiled file is known by its
// signature) and, when they compile, main runs under a memory cap and a bound
// on its instructions, so every run ends. The collector's test hook collects
// every few instructions, which also moves the code and data under the run.
#include <pthread.h>

#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "platform/os/console.h"
#include "script/script_engine.h"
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

void RunInput(const std::string& path) {
  vorlan::ScriptEngine engine;
  if (!engine.Init(kStackCells)) return;
  if (HideOutsideWorld(&engine) && vorlan::CompileScript(&engine, path.c_str(), 0)) {
    engine.state->interpreter.collectPeriod = kCollectPeriod;
    engine.state->heap.requests = 0;
    engine.state->heap.requestLimit = kCollectionLimit;
    vorlan::ScriptValue result[1] = {};
    vorlan::CallScriptFunction(&engine, 0, 1, result);
    engine.state->heap.requestLimit = 0;
  }
  engine.Free();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SilentConsole console;
  static const bool set = (vorlan::SetConsole(&console), vorlan::SetScriptSpaceCap(kSpaceCap), true);
  (void)set;
  const std::string& path = vorlan::FuzzInputPath("input.kav");
  if (!vorlan::WriteFuzzInput(path, data, size)) return 0;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kThreadStackBytes);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    RunInput(*static_cast<const std::string*>(p));
    return nullptr;
  };
  if (pthread_create(&thread, &attributes, body, const_cast<std::string*>(&path)) == 0) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return 0;
}
