// The script engine beside Lua 5.4 on the same small programs. Each program is
// written twice, once in the script language and once in Lua, doing the same
// work and answering the same result. Both sides time only the run (processor
// time), not start-up or compiling: the engine around CallScriptFunction, Lua
// around its work function with os.clock. Runs alternate between the engines;
// the table shows the median of each and the median of the paired ratios
// engine / Lua (each pair runs close in time, so a load that comes and goes
// on a shared machine moves both sides of it alike).
//
// The inline programs answer a result from main; the programs in scripts/
// (Wren's benchmark set, ported to both languages) print theirs. Whatever a
// side prints and answers must equal the other's, or the row says so. Each
// run is a process of its own (the engine's a fork), so its peak resident
// memory is its own; the engine also reports its longest collection and how
// many it ran.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/console.h"
#include "script/script_engine.h"
#include "script/script_interface.h"
#include "script/script_state.h"

extern char** environ;

namespace vorlan {
namespace {

// Paired runs per program; the median hides a stray slow run on a shared machine.
int pairedRuns = 9;

struct Program {
  const char* name;
  const char* script;  // main() answers the result; null: the program is scripts/<file>.kav
  const char* lua;     // body of a function answering the same result; null: scripts/<file>.lua
  const char* file = nullptr;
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
    {"wren fib", nullptr, nullptr, "fib"},
    {"wren for", nullptr, nullptr, "for"},
    {"wren method_call", nullptr, nullptr, "method_call"},
    {"wren binary_trees", nullptr, nullptr, "binary_trees"},
    {"wren delta_blue", nullptr, nullptr, "delta_blue"},
    {"wren map_numeric", nullptr, nullptr, "map_numeric"},
    {"wren string_equals", nullptr, nullptr, "string_equals"},
    {"sieve", nullptr, nullptr, "sieve"},
    {"nbody", nullptr, nullptr, "nbody"},
    {"power_iteration", nullptr, nullptr, "power_iteration"},
    {"mandelbrot", nullptr, nullptr, "mandelbrot"},
    {"matrix_multiply", nullptr, nullptr, "matrix_multiply"},
    {"collatz", nullptr, nullptr, "collatz"},
    {"particles", nullptr, nullptr, "particles"},
    {"quicksort", nullptr, nullptr, "quicksort"},
    {"queens", nullptr, nullptr, "queens"},
    {"words", nullptr, nullptr, "words"},
    {"heap_queue", nullptr, nullptr, "heap_queue"},
    {"matrix_growth", nullptr, nullptr, "matrix_growth"},
    {"life", nullptr, nullptr, "life"},
    {"bank", nullptr, nullptr, "bank"},
    {"fannkuch", nullptr, nullptr, "fannkuch"},
    {"text_build", nullptr, nullptr, "text_build"},
    {"expressions", nullptr, nullptr, "expressions"},
    {"word_buckets", nullptr, nullptr, "word_buckets"},
    {"live_objects", nullptr, nullptr, "live_objects"},
    {"event_queue", nullptr, nullptr, "event_queue"},
};

const std::filesystem::path kScriptFolder = std::filesystem::path(VORLAN_BENCH_DIR) / "scripts";

struct Timing {
  double seconds = -1;  // negative: the run failed
  std::string output;   // what the run printed, then its answer (inline programs)
  double addedKb = 0;   // resident memory the run added to its process at its peak
  double longestPauseMs = -1;  // the engine's longest collection
  double collections = -1;     // the engine's collections in the run
};

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Keeps what the programs print off the table; the runs compare it.
class QuietConsole : public Console {
 public:
  QuietConsole() { old_ = SetConsole(this); }
  ~QuietConsole() override { SetConsole(old_); }
  void Append(const char* text) override { text_ += text; }
  std::string text_;

 private:
  Console* old_ = nullptr;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  return text;
}

// Splits "output...seconds addedKb[ pauseMs collections]\n" at its last line.
bool SplitTimeLine(const std::string& text, Timing* t) {
  if (text.empty() || text.back() != '\n') return false;
  const size_t lineStart = text.find_last_of('\n', text.size() - 2);
  const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  char* after = nullptr;
  t->seconds = std::strtod(text.c_str() + from, &after);
  t->addedKb = std::strtod(after, &after);
  if (*after == ' ') t->longestPauseMs = std::strtod(after, &after);
  if (*after == ' ') t->collections = std::strtod(after, nullptr);
  t->output = text.substr(0, from);
  return true;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
double StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string key = std::string(field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, key.size(), key) == 0) return std::atof(line.c_str() + key.size());
  return 0;
}

// Both sides measure their peak the same way: the kernel's high-water mark is
// reset to the resident size just before the run (clear_refs 5), and the peak
// after it less that size is what the run added.
const char* const kLuaMemory =
    "local function status(k) local f = io.open('/proc/self/status') local s = f:read('a') f:close()\n"
    "  return tonumber(s:match(k .. ':%s*(%d+)')) end\n"
    "local function resetPeak() local f = io.open('/proc/self/clear_refs', 'w') if f then f:write('5') f:close() end\n"
    "  return status('VmRSS') end\n";

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The run itself, inside the forked child: writes what it printed, its
// answer, then "seconds addedKb pauseMs collections" as the last line.
void EngineChild(const Program& p, const std::filesystem::path& source, int fd) {
  QuietConsole console;
  ScriptEngine engine;
  std::string report;
  if (engine.Init(4096) && CompileScript(&engine, source.c_str(), 0)) {
    ScriptValue result[1] = {};
    ResetPeak();
    const double resident = StatusKb("VmRSS");
    const double start = ProcessSeconds();
    const int32_t ok = CallScriptFunction(&engine, 0, 1, result);
    const double seconds = ProcessSeconds() - start;
    const double added = StatusKb("VmHWM") - resident;
    if (ok) {
      report = console.text_;
      if (p.script) {
        char text[kScriptTextBuffer];
        FormatScriptValue(result[0], text);
        report += std::string(text) + "\n";
      }
      char line[96];
      std::snprintf(line, sizeof line, "%.6f %.0f %.3f %llu\n", seconds, added,
                    double(engine.state->heap.LongestPause()) * 1e-6,
                    static_cast<unsigned long long>(engine.state->heap.CollectionCount()));
      report += line;
    }
  }
  if (report.empty()) std::fprintf(stderr, "%s: %s", p.name, console.text_.c_str());
  engine.Free();
  for (size_t done = 0; done < report.size();) {
    const ssize_t n = write(fd, report.data() + done, report.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
}

Timing RunEngine(const Program& p, const std::filesystem::path& source) {
  Timing t;
  int out[2];
  if (pipe(out) != 0) return t;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    EngineChild(p, source, out[1]);
    _exit(0);
  }
  close(out[1]);
  const std::string text = pid > 0 ? ReadAll(out[0]) : std::string();
  close(out[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || !SplitTimeLine(text, &t)) return {};
  return t;
}

// Runs lua5.4 on the twin; it prints its output, then its answer (inline
// programs), then the seconds as the last line.
Timing RunLua(const Program& p, const std::string& prelude = {}) {
  Timing t;
  std::string code = prelude;
  if (p.lua) {
    code += std::string(kLuaPrelude) + kLuaMemory + "local function work()\n" + p.lua +
           "end\nlocal r0 = resetPeak() local t0 = os.clock() local r = work() local t = os.clock() - t0\n"
           "io.write(tostring(r), '\\n', string.format('%.6f %d', t, status('VmHWM') - r0), '\\n')\n";
  } else {
    const std::string path = (kScriptFolder / (std::string(p.file) + ".lua")).string();
    code += std::string(kLuaMemory) + "local work = assert(loadfile([==[" + path + "]==]))\n" +
           "local r0 = resetPeak() local t0 = os.clock() work() local t = os.clock() - t0\n"
           "io.write(string.format('%.6f %d', t, status('VmHWM') - r0), '\\n')\n";
  }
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
  const std::string text = ReadAll(out[0]);
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !SplitTimeLine(text, &t))
    return {};
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// The last line of a run's output, for the table.
std::string LastLine(const std::string& output) {
  std::string line = output;
  while (!line.empty() && line.back() == '\n') line.pop_back();
  const size_t cut = line.find_last_of('\n');
  return cut == std::string::npos ? line : line.substr(cut + 1);
}

// A program name part as the argument runs only those programs, and a count
// after it sets the paired runs (for profiling).
int Main(const char* only) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vorlan_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::printf("Script engine beside Lua 5.4 (processor seconds, median of %d paired runs; "
              "ratio: median of the pairs; MB: the most resident memory a run added; "
              "gc ms: the engine's longest collection in a run, median/most of the runs, wall clock; "
              "gcs: the engine's collections in a run, median)\n",
              pairedRuns);
  std::printf("%-20s %10s %10s %8s %9s %9s %12s %8s  %s\n", "program", "engine", "lua5.4", "ratio", "eng MB", "lua MB",
              "gc ms", "gcs", "result");
  int failures = 0;
  double logRatios = 0;
  int rows = 0;
  double worst = 0;
  for (const Program& p : kPrograms) {
    if (only && !std::strstr(p.name, only)) continue;
    std::filesystem::path source = folder / "program.kav";
    if (p.script)
      std::ofstream(source) << p.script;
    else
      source = kScriptFolder / (std::string(p.file) + ".kav");
    std::vector<double> engine;
    std::vector<double> lua;
    std::vector<double> ratios;
    Timing engineLast;
    Timing luaLast;
    std::vector<double> pauses;
    std::vector<double> collections;
    double enginePeak = 0;
    double luaPeak = 0;
    for (int run = 0; run < pairedRuns; ++run) {
      Timing e = RunEngine(p, source);
      Timing l = RunLua(p);
      if (e.seconds >= 0) {
        engine.push_back(e.seconds);
        pauses.push_back(e.longestPauseMs);
        collections.push_back(e.collections);
        enginePeak = std::max(enginePeak, e.addedKb);
        engineLast = e;
      }
      if (l.seconds >= 0) lua.push_back(l.seconds), luaPeak = std::max(luaPeak, l.addedKb), luaLast = l;
      if (e.seconds >= 0 && l.seconds > 0) ratios.push_back(e.seconds / l.seconds);
    }
    const bool same = !engine.empty() && !lua.empty() && engineLast.output == luaLast.output;
    if (!same) ++failures;
    char ratio[32] = "-";
    if (!ratios.empty()) {
      std::snprintf(ratio, sizeof ratio, "%.2f", Median(ratios));
      logRatios += std::log(Median(ratios));
      worst = std::max(worst, Median(ratios));
      ++rows;
    }
    char pause[32] = "-";
    if (!pauses.empty())
      std::snprintf(pause, sizeof pause, "%.2f/%.2f", Median(pauses), *std::max_element(pauses.begin(), pauses.end()));
    std::printf("%-20s %10.4f %10.4f %8s %9.1f %9.1f %12s %8.0f  %s\n", p.name, Median(engine), Median(lua), ratio,
                enginePeak / 1024, luaPeak / 1024, pause, Median(collections), LastLine(engineLast.output).c_str());
    if (!same)
      std::printf("  *** MISMATCH: the engine printed\n%s  *** and Lua printed\n%s", engineLast.output.c_str(),
                  lua.empty() ? "(lua5.4 did not run)\n" : luaLast.output.c_str());
  }
  if (rows) std::printf("geometric mean of %d ratios %.2f, highest %.2f\n", rows, std::exp(logRatios / rows), worst);
  std::filesystem::remove_all(folder);
  return failures ? 1 : 0;
}

// Growth: bench/scripts/growth_<file>.kav and .lua run at N, 2N, 4N and 8N.
// The engine is given the scale by a function scale() put before its program,
// Lua by the global SCALE. Each row shows the medians, their ratio and how
// each side's time grew since the row before: about 2 per doubling is linear,
// 4 quadratic, and a ratio engine / Lua that climbs row by row means the
// engine grows faster than Lua on that shape.
struct GrowthProgram {
  const char* file;
  int32_t base;  // N
};

const GrowthProgram kGrowthPrograms[] = {
    {"live_strings", 50000},  {"nested_arrays", 25600}, {"linked_list", 50000},  {"append", 100000},
    {"finalizers", 25000},    {"big_arrays", 51200},    {"shrinking", 50000},    {"concat", 10000},
};

int Growth(const char* only) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vorlan_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::printf("Growth per doubling beside Lua 5.4 (processor ms, median of %d paired runs; x2: the time over the "
              "row before's; MB: the most resident memory a run added; gcs: the engine's collections, median)\n",
              pairedRuns);
  std::printf("%-16s %8s %10s %10s %7s %6s %6s %8s %8s %7s  %s\n", "program", "N", "engine", "lua5.4", "ratio",
              "eng x2", "lua x2", "eng MB", "lua MB", "gcs", "result");
  int failures = 0;
  for (const GrowthProgram& g : kGrowthPrograms) {
    if (only && !std::strstr(g.file, only)) continue;
    const std::string file = std::string("growth_") + g.file;
    std::stringstream text;
    text << std::ifstream(kScriptFolder / (file + ".kav")).rdbuf();
    const Program p{g.file, nullptr, nullptr, nullptr};
    Program twin = p;
    twin.file = file.c_str();
    double engineBefore = 0;
    double luaBefore = 0;
    for (int32_t scale = g.base; scale <= 8 * g.base; scale *= 2) {
      const std::filesystem::path source = folder / "program.kav";
      std::ofstream(source) << "scale() { return " << scale << "; }\n" << text.str();
      const std::string prelude = "SCALE = " + std::to_string(scale) + "\n";
      std::vector<double> engine, lua, ratios, collections;
      Timing engineLast, luaLast;
      double enginePeak = 0, luaPeak = 0;
      for (int run = 0; run < pairedRuns; ++run) {
        const Timing e = RunEngine(p, source);
        const Timing l = RunLua(twin, prelude);
        if (e.seconds >= 0)
          engine.push_back(e.seconds), collections.push_back(e.collections), enginePeak = std::max(enginePeak, e.addedKb),
              engineLast = e;
        if (l.seconds >= 0) lua.push_back(l.seconds), luaPeak = std::max(luaPeak, l.addedKb), luaLast = l;
        if (e.seconds >= 0 && l.seconds > 0) ratios.push_back(e.seconds / l.seconds);
      }
      const bool same = !engine.empty() && !lua.empty() && engineLast.output == luaLast.output;
      if (!same) ++failures;
      const double e = Median(engine) * 1e3, l = Median(lua) * 1e3;
      char grew[2][16] = {"-", "-"};
      if (engineBefore > 0) std::snprintf(grew[0], sizeof grew[0], "%.2f", e / engineBefore);
      if (luaBefore > 0) std::snprintf(grew[1], sizeof grew[1], "%.2f", l / luaBefore);
      std::printf("%-16s %8d %10.2f %10.2f %7.2f %6s %6s %8.1f %8.1f %7.0f  %s\n", g.file, scale, e, l,
                  ratios.empty() ? -1 : Median(ratios), grew[0], grew[1], enginePeak / 1024, luaPeak / 1024,
                  Median(collections), LastLine(engineLast.output).c_str());
      if (!same)
        std::printf("  *** MISMATCH: the engine printed\n%s  *** and Lua printed\n%s", engineLast.output.c_str(),
                    lua.empty() ? "(lua5.4 did not run)\n" : luaLast.output.c_str());
      engineBefore = e;
      luaBefore = l;
    }
  }
  std::filesystem::remove_all(folder);
  return failures ? 1 : 0;
}

}  // namespace
}  // namespace vorlan

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "growth") == 0) {
    if (argc > 3) vorlan::pairedRuns = std::max(1, std::atoi(argv[3]));
    return vorlan::Growth(argc > 2 ? argv[2] : nullptr);
  }
  if (argc > 2) vorlan::pairedRuns = std::max(1, std::atoi(argv[2]));
  return vorlan::Main(argc > 1 ? argv[1] : nullptr);
}
