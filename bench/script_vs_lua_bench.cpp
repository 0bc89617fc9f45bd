// The script engine beside Lua 5.4 on the same small programs. Each program is
// written twice, once in the script language and once in Lua, doing the same
// work and answering the same result. Both sides time only the run (processor
// time), not start-up or compiling: the engine around CallScriptFunction, Lua
// around its work function with os.clock. Runs alternate between the engines;
// the table shows the median of each and the median of the paired ratios
// engine / Lua (each pair runs close in time, so a load that comes and goes
// on a shared machine moves both sides of it alike).
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/console.h"
#include "script/script_engine.h"
#include "script/script_interface.h"

extern char** environ;

namespace vorlan {
namespace {

// Paired runs per program; the median hides a stray slow run on a shared machine.
int pairedRuns = 9;

struct Program {
  const char* name;
  const char* script;  // main() answers the result
  const char* lua;     // body of a function answering the same result
};

// Lua numbers are 64 bits; long() wraps a sum the way the engine's 32-bit longs do.
const char* const kLuaPrelude =
    "local function long(x) x = x & 0xFFFFFFFF if x >= 0x80000000 then x = x - 0x100000000 end return x end\n";

const Program kPrograms[] = {
    {"fib(30)",
     "fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\n"
     "main() { return fib(30); }\n",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "return fib(30)\n"},
    {"for sum 1e7",
     "main() { var i, s = 0; for (i = 0; i < 10000000; i++) s += i; return s; }\n",
     "local s = 0 for i = 0, 10000000 - 1 do s = s + i end return long(s)\n"},
    {"while sum 1e7",
     "main() { var i = 0, s = 0; while (i < 10000000) { s += i; i++; } return s; }\n",
     "local i, s = 0, 0 while i < 10000000 do s = s + i i = i + 1 end return long(s)\n"},
    {"stradd 20000",
     "main() { var s = \"\", i; for (i = 0; i < 20000; i++) s = stradd(s, \"x\"); return sizeof(s); }\n",
     "local s = \"\" for i = 1, 20000 do s = s .. \"x\" end return #s\n"},
    {"short strings 1e6",
     "main() {\n"
     "  var i, n = 0;\n"
     "  for (i = 0; i < 1000000; i++) { var t = stradd(\"k\", tostring(i)); n += sizeof(t); }\n"
     "  return n;\n"
     "}\n",
     "local n = 0 for i = 0, 1000000 - 1 do local t = \"k\" .. tostring(i) n = n + #t end return n\n"},
    {"method call 1e6",
     "class Counter { public: var n; Add(k); }\n"
     "Counter::Add(k) { n += k; return n; }\n"
     "main() { var c = new(Counter), i; c->n = 0; for (i = 0; i < 1000000; i++) c->Add(1); return c->n; }\n",
     "local Counter = {} Counter.__index = Counter\n"
     "function Counter:Add(k) self.n = self.n + k return self.n end\n"
     "local c = setmetatable({n = 0}, Counter)\n"
     "for i = 1, 1000000 do c:Add(1) end return c.n\n"},
    {"array element 1e7",
     "main() {\n"
     "  var a = new(array, 64), i;\n"
     "  for (i = 0; i < 64; i++) a[i] = 0;\n"
     "  for (i = 0; i < 10000000; i++) a[i & 63] = a[i & 63] + i;\n"
     "  return a[5];\n"
     "}\n",
     "local a = {} for i = 1, 64 do a[i] = 0 end\n"
     "for i = 0, 10000000 - 1 do a[(i & 63) + 1] = a[(i & 63) + 1] + i end return long(a[6])\n"},
};

struct Timing {
  double seconds = -1;  // negative: the run failed
  std::string result;
};

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Keeps what the programs print (nothing, unless a run fails) off the table.
class QuietConsole : public Console {
 public:
  QuietConsole() { old_ = SetConsole(this); }
  ~QuietConsole() override { SetConsole(old_); }
  void Append(const char* text) override { text_ += text; }
  std::string text_;

 private:
  Console* old_ = nullptr;
};

Timing RunEngine(const Program& p, const std::filesystem::path& source) {
  Timing t;
  QuietConsole console;
  ScriptEngine engine;
  if (!engine.Init(4096)) return t;
  if (CompileScript(&engine, source.c_str(), 0)) {
    ScriptValue result[1] = {};
    const double start = ProcessSeconds();
    const int32_t ok = CallScriptFunction(&engine, 0, 1, result);
    const double seconds = ProcessSeconds() - start;
    if (ok) {
      char text[kScriptTextBuffer];
      FormatScriptValue(result[0], text);
      t = {seconds, text};
    }
  }
  if (t.seconds < 0) std::fprintf(stderr, "%s: %s", p.name, console.text_.c_str());
  engine.Free();
  return t;
}

// Runs lua5.4 on the twin; its last line is "seconds result".
Timing RunLua(const Program& p) {
  Timing t;
  const std::string code = std::string(kLuaPrelude) + "local function work()\n" + p.lua +
                           "end\nlocal t0 = os.clock() local r = work() local t = os.clock() - t0\n"
                           "io.write(string.format('%.6f ', t), tostring(r), '\\n')\n";
  int out[2];
  if (pipe(out) != 0) return t;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>("lua5.4"), const_cast<char*>("-e"), const_cast<char*>(code.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "lua5.4", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return t;
  const size_t space = text.find(' ');
  if (space == std::string::npos) return t;
  t.seconds = std::atof(text.substr(0, space).c_str());
  t.result = text.substr(space + 1);
  while (!t.result.empty() && (t.result.back() == '\n' || t.result.back() == '\r')) t.result.pop_back();
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// A program name part as the argument runs only those programs, and a count
// after it sets the paired runs (for profiling).
int Main(const char* only) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vorlan_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::printf("Script engine beside Lua 5.4 (processor seconds, median of %d paired runs; "
              "ratio: median of the pairs)\n",
              pairedRuns);
  std::printf("%-20s %10s %10s %8s  %s\n", "program", "engine", "lua5.4", "ratio", "result");
  int failures = 0;
  for (const Program& p : kPrograms) {
    if (only && !std::strstr(p.name, only)) continue;
    const std::filesystem::path source = folder / "program.kav";
    std::ofstream(source) << p.script;
    std::vector<double> engine;
    std::vector<double> lua;
    std::vector<double> ratios;
    std::string engineResult;
    std::string luaResult;
    for (int run = 0; run < pairedRuns; ++run) {
      Timing e = RunEngine(p, source);
      Timing l = RunLua(p);
      if (e.seconds >= 0) engine.push_back(e.seconds), engineResult = e.result;
      if (l.seconds >= 0) lua.push_back(l.seconds), luaResult = l.result;
      if (e.seconds >= 0 && l.seconds > 0) ratios.push_back(e.seconds / l.seconds);
    }
    const double e = Median(engine);
    const double l = Median(lua);
    const bool same = !engine.empty() && engineResult == luaResult;
    if (!same) ++failures;
    char ratio[32] = "-";
    if (!ratios.empty()) std::snprintf(ratio, sizeof ratio, "%.2f", Median(ratios));
    std::printf("%-20s %10.4f %10.4f %8s  %s%s%s\n", p.name, e, l, ratio, engineResult.c_str(),
                same ? "" : " <> lua ", same ? "" : (lua.empty() ? "(lua5.4 did not run)" : luaResult.c_str()));
  }
  std::filesystem::remove_all(folder);
  return failures ? 1 : 0;
}

}  // namespace
}  // namespace vorlan

int main(int argc, char** argv) {
  if (argc > 2) vorlan::pairedRuns = std::max(1, std::atoi(argv[2]));
  return vorlan::Main(argc > 1 ? argv[1] : nullptr);
}
