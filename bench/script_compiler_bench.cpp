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

// Drops console text so that printing does not enter the timings. It lives on the stack of the
// function that installs it, so the old console has to be back before that function returns.
class SilentConsole : public Console {
 public:
  void Append(const char*) override {}
};

// Under the usual C precedence each turn adds (i * 3) % 7, at most 6, so s stays below 600,000. f
// grows by a factor of about e^10 over the loop and ends near 1.1e8, still a finite float.
const char kArithmetic[] =
    "main() { var i, s = 0, f = 0.5;\n"
    "  for (i = 0; i < 100000; i++) { s += i * 3 % 7; f = f * 1.0001 + 0.5; }\n"
    "  return s; }\n";

// Add returns this, which lets each turn chain two method calls. The sum is 1,249,975,000 from the
// i values plus 50,000 from the ones, 1,250,025,000 in all, which still fits a signed 32-bit
// integer.
const char kMethods[] =
    "class Counter { public: var n; Add(k); Get(); }\n"
    "Counter::Add(k) { n = n + k; return this; }\n"
    "Counter::Get() { return n; }\n"
    "main() { var c = new(Counter), i; c->n = 0;\n"
    "  for (i = 0; i < 50000; i++) c->Add(i)->Add(1);\n"
    "  return c->Get(); }\n";

// Two kinds of string work: 4,000 writes by index, then 200 appends. t ends with 490 characters:
// 10 numbers of one digit, 90 of two and 100 of three.
const char kStrings[] =
    "main() { var s = new(string, 4000), i;\n"
    "  for (i = 0; i < 4000; i++) s[i] = 'a' + i % 26;\n"
    "  var t = \"\";\n"
    "  for (i = 0; i < 200; i++) t = stradd(t, tostring(i));\n"
    "  return sizeof(t); }\n";

// Writes a program into a folder chosen once per process and returns its path. A second call with
// the same name replaces the first text. The path comes back even when the file can't be opened,
// so callers learn of trouble from the compile.
std::string WriteProgram(const char* name, const char* text) {
  static std::string folder = [] {
    // mkdtemp writes over the six X's in place, so this has to be a writable array and not a
    // pointer to a literal.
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

// Compiles once before the timed loop, so a turn measures the run alone. One engine serves all
// turns, and whatever the interpreter caches in it carries over from turn to turn.
void CompileAndRun(benchmark::State& state, const char* name, const char* text) {
  SilentConsole console;
  Console* old = SetConsole(&console);
  const std::string path = WriteProgram(name, text);
  ScriptEngine engine;
  engine.Init(512);
  // An error set before the loop makes the loop run no turns, so a program that failed to compile
  // is not called.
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

// Each turn makes, initializes and destroys its own engine, so those costs are part of the result.
// The program is compiled but not run.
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

// Growth of the compile with the source: each shape below at N, 2N, 4N and
// 8N (a time about 2 per doubling is linear). One function's code is at most
// 32,767 words, which bounds the shapes inside one function.
using SourceShape = std::string (*)(int n);

// main calls only every 97th function, which keeps its own code short while the number of
// functions grows: 21 calls for n = 2000 and 165 for n = 16000.
std::string ManyFunctions(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "f" + std::to_string(i) + "(x) { return x + " + std::to_string(i % 7) + "; }\n";
  s += "main() { var s = 0;\n";
  for (int i = 0; i < n; i += 97) s += "  s += f" + std::to_string(i) + "(1);\n";
  return s + "  return s; }\n";
}

// Each class brings two members and one method defined outside it. No object is made, so the
// growth is in declarations alone.
std::string ManyClasses(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    const std::string c = "C" + std::to_string(i);
    s += "class " + c + " { public: var a, b; Get(); }\n" + c + "::Get() { return a; }\n";
  }
  return s + "main() { return 0; }\n";
}

// One class of n members, each read by name once.
std::string ManyMembers(int n) {
  // m0 is written apart so that each later member can bring its own comma; n is therefore at least
  // 1.
  std::string s = "class Wide { public: var m0";
  for (int i = 1; i < n; ++i) s += ", m" + std::to_string(i);
  s += "; }\nmain() { var o = new(Wide), s = 0;\n";
  // All members are set before the first is read, so the sum is made of numbers: 0 + 1 + ... + 149
  // = 11,175 for n = 150.
  for (int i = 0; i < n; ++i) s += "  o->m" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
  for (int i = 0; i < n; ++i) s += "  s += o->m" + std::to_string(i) + ";\n";
  return s + "  return s; }\n";
}

// Uses the same two variables throughout, so only the amount of code grows, not the number of
// names.
std::string ManyStatements(int n) {
  std::string s = "main() { var a = 0, b = 1;\n";
  for (int i = 0; i < n; ++i) s += i % 2 ? "  a = a + b;\n" : "  b = a - b;\n";
  return s + "  return a; }\n";
}

// n locals declared in one function, each used once.
std::string ManyLocals(int n) {
  // All declarations come before the first use, so n + 1 locals are in scope while the sums
  // compile.
  std::string s = "main() { var s = 0;\n";
  for (int i = 0; i < n; ++i) s += "  var v" + std::to_string(i) + " = 1;\n";
  for (int i = 0; i < n; ++i) s += "  s += v" + std::to_string(i) + ";\n";
  return s + "  return s; }\n";
}

// Counting from 100000 makes every number different and keeps all of them six digits long, so the
// text per statement does not grow with n.
std::string ManyNumbers(int n) {
  std::string s = "main() { var s = 0;\n";
  for (int i = 0; i < n; ++i) s += "  s += " + std::to_string(100000 + i) + ";\n";
  return s + "  return s; }\n";
}

std::string ManyTexts(int n) {
  std::string s = "main() { var s = 0;\n";
  for (int i = 0; i < n; ++i) s += "  s += sizeof(\"text " + std::to_string(i) + "\");\n";
  return s + "  return s; }\n";
}

// Case values run from 0 to n - 1 without gaps. pick(3) returns 3 % 5 = 3, and a k without a case
// falls through to -1.
std::string ManyCases(int n) {
  std::string s = "pick(k) { switch (k) {\n";
  for (int i = 0; i < n; ++i) s += "  case " + std::to_string(i) + ": return " + std::to_string(i % 5) + ";\n";
  return s + "  } return -1; }\nmain() { return pick(3); }\n";
}

// n functions of a few statements, each called 64 times in turns: more
// functions than the interpreter keeps step tables for.
std::string ManyCalls(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "f" + std::to_string(i) + "(x) { var y = x * 3; if (y > 100) y -= 7; return y + " + std::to_string(i % 7) + "; }\n";
  // The turns shrink as n grows, so the calls stay at 65,536: 512 turns of 128 functions, or 64
  // turns of 1,024. A flat time, not a doubling one, means that more functions cost nothing extra.
  s += "main() { var s = 0, r;\n  for (r = 0; r < " + std::to_string(64 * 1024) + " / " + std::to_string(n) + "; r++) {\n";
  for (int i = 0; i < n; ++i) s += "    s += f" + std::to_string(i) + "(r);\n";
  return s + "  }\n  return s; }\n";
}

// What each turn compiles: the source, the source writing the compiled file,
// or the compiled file written once before the turns.
enum class CompileFrom { kSource, kSourceWritingTheFile, kCompiledFile };

// The source is built and written before the timed loop. Each turn takes a new engine, so
// definitions from earlier turns do not pile up in it.
void CompileGrowth(benchmark::State& state, SourceShape shape, CompileFrom from) {
  SilentConsole console;
  Console* old = SetConsole(&console);
  std::string path = WriteProgram("growth.kav", shape(int(state.range(0))).c_str());
  if (from == CompileFrom::kCompiledFile) {
    ScriptEngine engine;
    engine.Init(4096);
    if (!CompileScript(&engine, path.c_str(), 1)) state.SkipWithError("compile failed");
    // Turns growth.kav into growth.kab, the compiled file that the compile above wrote, so the
    // loop reads that one.
    path.back() = 'b';
  }
  for (auto _ : state) {
    ScriptEngine engine;
    engine.Init(4096);
    if (!CompileScript(&engine, path.c_str(), from == CompileFrom::kSourceWritingTheFile))
      state.SkipWithError("compile failed");
  }
  SetConsole(old);
}

// Runs main once per turn after one compile: a member read by name misses
// the interpreter's cache once per name.
void RunGrowth(benchmark::State& state, SourceShape shape) {
  // The temporary string lives until the whole call ends, so the pointer stays valid while
  // CompileAndRun uses it.
  CompileAndRun(state, "growth.kav", shape(int(state.range(0))).c_str());
}

// N, 2N, 4N, 8N of a shape.
void Doublings(benchmark::internal::Benchmark* b, int n) {
  for (int k = 0; k < 4; ++k) b->Arg(n << k);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(CompileGrowth, functions, ManyFunctions, CompileFrom::kSource)->Apply([](auto* b) { Doublings(b, 2000); });
BENCHMARK_CAPTURE(CompileGrowth, functions_writing_the_file, ManyFunctions, CompileFrom::kSourceWritingTheFile)->Apply([](auto* b) { Doublings(b, 2000); });
BENCHMARK_CAPTURE(CompileGrowth, functions_from_the_file, ManyFunctions, CompileFrom::kCompiledFile)->Apply([](auto* b) { Doublings(b, 2000); });
BENCHMARK_CAPTURE(CompileGrowth, classes, ManyClasses, CompileFrom::kSource)->Apply([](auto* b) { Doublings(b, 1000); });
// At the top size, 1,200 members give 2,400 member statements in main, leaving about 13 words of
// code for each under the limit; hence the small start.
BENCHMARK_CAPTURE(CompileGrowth, members, ManyMembers, CompileFrom::kSource)->Apply([](auto* b) { Doublings(b, 150); });
BENCHMARK_CAPTURE(RunGrowth, members, ManyMembers)->Apply([](auto* b) { Doublings(b, 150); });
BENCHMARK_CAPTURE(RunGrowth, calls_in_turn, ManyCalls)->Apply([](auto* b) { Doublings(b, 128); });
BENCHMARK_CAPTURE(CompileGrowth, statements, ManyStatements, CompileFrom::kSource)->Apply([](auto* b) { Doublings(b, 300); });
BENCHMARK_CAPTURE(CompileGrowth, locals, ManyLocals, CompileFrom::kSource)->Apply([](auto* b) { Doublings(b, 200); });
BENCHMARK_CAPTURE(CompileGrowth, numbers, ManyNumbers, CompileFrom::kSource)->Apply([](auto* b) { Doublings(b, 300); });
BENCHMARK_CAPTURE(CompileGrowth, texts, ManyTexts, CompileFrom::kSource)->Apply([](auto* b) { Doublings(b, 200); });
BENCHMARK_CAPTURE(CompileGrowth, cases, ManyCases, CompileFrom::kSource)->Apply([](auto* b) { Doublings(b, 250); });

}  // namespace
}  // namespace vorlan
