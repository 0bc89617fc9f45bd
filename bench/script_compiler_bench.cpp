// Kavrin programs compiled and run whole: loops with arithmetic, method
// calls, string building, and the compile itself.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/os/console.h"
#include "script/script_engine.h"
#include "script/script_interface.h"

namespace vorlan {
namespace {

class SilentConsole : public Console {
 public:
  void Append(const char*) override {}
};

const char kArithmetic[] =
    "main() { var i, s = 0, f = 0.5;\n"
    "  for (i = 0; i < 100000; i++) { s += i * 3 % 7; f = f * 1.0001 + 0.5; }\n"
    "  return s; }\n";

const char kMethods[] =
    "class Counter { public: var n; Add(k); Get(); }\n"
    "Counter::Add(k) { n = n + k; return this; }\n"
    "Counter::Get() { return n; }\n"
    "main() { var c = new(Counter), i; c->n = 0;\n"
    "  for (i = 0; i < 50000; i++) c->Add(i)->Add(1);\n"
    "  return c->Get(); }\n";

const char kStrings[] =
    "main() { var s = new(string, 4000), i;\n"
    "  for (i = 0; i < 4000; i++) s[i] = 'a' + i % 26;\n"
    "  var t = \"\";\n"
    "  for (i = 0; i < 200; i++) t = stradd(t, tostring(i));\n"
    "  return sizeof(t); }\n";

std::string WriteProgram(const char* name, const char* text) {
  static std::string folder = [] {
    char pattern[] = "/tmp/vorlan-compiler-bench-XXXXXX";
    return std::string(mkdtemp(pattern) ? pattern : "/tmp");
  }();
  const std::string path = folder + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs(text, f);
    std::fclose(f);
  }
  return path;
}

void CompileAndRun(benchmark::State& state, const char* name, const char* text) {
  SilentConsole console;
  Console* old = SetConsole(&console);
  const std::string path = WriteProgram(name, text);
  ScriptEngine engine;
  engine.Init(512);
  if (!CompileScript(&engine, path.c_str(), 0)) state.SkipWithError("compile failed");
  for (auto _ : state) {
    ScriptValue result[1] = {};
    benchmark::DoNotOptimize(CallScriptFunction(&engine, 0, 0, result));
  }
  SetConsole(old);
}

void BM_Arithmetic(benchmark::State& state) { CompileAndRun(state, "arith.kav", kArithmetic); }
void BM_MethodCalls(benchmark::State& state) { CompileAndRun(state, "methods.kav", kMethods); }
void BM_StringBuilding(benchmark::State& state) { CompileAndRun(state, "strings.kav", kStrings); }

void BM_Compile(benchmark::State& state) {
  SilentConsole console;
  Console* old = SetConsole(&console);
  const std::string path = WriteProgram("all.kav", (std::string(kMethods) + "\nf() { }\n").c_str());
  for (auto _ : state) {
    ScriptEngine engine;
    engine.Init(512);
    benchmark::DoNotOptimize(CompileScript(&engine, path.c_str(), 0));
  }
  SetConsole(old);
}

BENCHMARK(BM_Arithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringBuilding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorlan
