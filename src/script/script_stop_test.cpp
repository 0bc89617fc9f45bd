// Endless scripts against the stop poll: every shape of loop, a recursion
// without loops and a constructor's own loop end with error 17 at their line
// when the poll says so, no try catches it, what the script did before stays,
// and threads without a poll run on; a Thread asked to end, and the quit, stop
// a script on any thread.
#include "script/script_stop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <atomic>
#include <string>
#include <thread>

#include "script/compile_script.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script/script_test_fixture.h"
#include "platform/os/thread.h"
#include "hang_guard.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace script_stop_test {

// Answers "stop" from its stopAt-th question on; counts the questions.
int32_t asked = 0;
int32_t stopAt = 0;
int32_t runningWhenAsked = 0;
int32_t CountingPoll() {
  ++asked;
  runningWhenAsked = ScriptRunsOnThisThread();
  return stopAt > 0 && asked >= stopAt ? 1 : 0;
}

class ScriptStopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.Made());
    ASSERT_EQ(engine.Init(512), 1);
    asked = 0;
    stopAt = 0;
    runningWhenAsked = 0;
    previous = SetScriptStopPoll(&CountingPoll);
  }
  void TearDown() override {
    SetScriptStopPoll(previous);
    engine.Free();
  }
  // Compiles the source as stop.kav into a fresh engine; main's run, its
  // result in result.
  int32_t Run(const std::string& source) {
    engine.Free();
    if (!engine.Init(512)) return -1;
    const std::string path = folder.Path("stop.kav");
    std::ofstream(path) << source;
    if (!CompileScript(&engine, path.c_str(), 0)) return -1;
    console.Clear();
    result[0] = ScriptValue{};
    return CallScriptFunction(&engine, 0, 1, result);
  }

  test::TempFolder folder{"script-stop"};
  test::CaptureConsole console;
  ScriptEngine engine;
  ScriptValue result[1] = {};
  ScriptStopPoll previous = nullptr;
};

TEST_F(ScriptStopTest, EveryEndlessShapeStopsAtItsLineWhenThePollSaysSo) {
  struct Case {
    const char* name;
    const char* source;  // the endless part on line 3
  };
  const Case cases[] = {
      {"while", "main() {\n  var i = 0;\n  while (1) { i++; }\n}\n"},
      {"for", "main() {\n  var i = 0;\n  for (;;) { i = i + 1; }\n}\n"},
      {"do", "main() {\n  var i = 0;\n  do { i += 2; } while (i != 1);\n}\n"},
      {"for loop's end", "main() {\n  var i;\n  for (i = 0; i < 10; i++) i = 0;\n}\n"},
      {"bound in a slot", "main() {\n  var i, n = 10;\n  for (i = 0; i < n; i++) i = 0;\n}\n"},
      {"float test", "main() {\n  var x = 0.5;\n  while (x < 2.0) { x = x * 1.0; }\n}\n"},
      {"native test", "main() {\n  var a = \"a\";\n  while (strcmp(a, \"a\") == 0) { }\n}\n"},
      {"not", "main() {\n  var d = 0;\n  while (!d) { d = 0; }\n}\n"},
      {"try", "main() {\n  var e;\n  while (1) try { while (1) {} } catch (ExLastException) { e = 1; }\n}\n"},
      {"calls", "f(n) { if (n > 0) { f(n - 1); f(n - 1); } }\nmain() {\n  f(60);\n}\n"},
      {"constructor", "class A { public: A(); }\nA::A() { while (1) {} }\nmain() { return new(A); }\n"},
  };
  const int32_t lines[] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 2};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    asked = 0;
    stopAt = 3;
    EXPECT_EQ(Run(cases[i].source), 0);
    EXPECT_EQ(engine.errorCode, SCRIPT_ERR_STOPPED);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(runningWhenAsked, 1);
    EXPECT_EQ(console.Text(), "Runtime error: 17 \nFile: stop.kav\nStopped by the user \nin line " +
                                  std::to_string(lines[i]) + "... \n");
  }
  EXPECT_EQ(ScriptRunsOnThisThread(), 0);
}

// Asking is counted, not timed: once every kStopCheckInterval branches and calls.
TEST_F(ScriptStopTest, AFiniteLoopAsksOnceForEachIntervalOfTurnsAndEnds) {
  const int32_t turns = 20 * kStopCheckInterval;
  EXPECT_EQ(Run("main() { var i, s = 0; for (i = 0; i < " + std::to_string(turns) + "; i++) s++; return s; }\n"), 1);
  EXPECT_EQ(result[0].GetLong(), turns);
  EXPECT_GE(asked, 19);
  EXPECT_LE(asked, 21);
  EXPECT_EQ(console.Text(), "");
}

// A stopped run leaves what it changed; the engine runs again when asked.
TEST_F(ScriptStopTest, AStoppedRunKeepsWhatItChangedAndTheEngineRunsAgain) {
  stopAt = 1;
  EXPECT_EQ(Run("var g = 0;\nmain() {\n  g = 5;\n  while (1) g++;\n}\nread() { return g; }\n"), 0);
  stopAt = 0;
  ScriptValue value[1] = {};
  ASSERT_EQ(CallScriptFunction(&engine, InternScriptName("read"), 1, value), 1);
  EXPECT_GT(value[0].GetLong(), 5);
}

// The renderer's threads have no poll: the interface thread's does not stop them.
TEST_F(ScriptStopTest, AThreadWithoutAPollRunsToItsEnd) {
  stopAt = 1;
  const std::string path = folder.Path("count.kav");
  std::ofstream(path) << "main() { var i, s = 0; for (i = 0; i < 100000; i++) s++; return s; }\n";
  int32_t ran = 0, answer = 0, wanted = -1;
  std::thread worker([&] {
    ScriptEngine other;
    if (!other.Init(512) || !CompileScript(&other, path.c_str(), 0)) return;
    ScriptValue value[1] = {};
    ran = CallScriptFunction(&other, 0, 1, value);
    answer = value[0].GetLong();
    wanted = ScriptStopWanted();
    other.Free();
  });
  worker.join();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(answer, 100000);
  EXPECT_EQ(wanted, 0);
  EXPECT_EQ(asked, 0);
}

// Tells the test that the endless part is reached.
std::atomic<bool> looping{false};
void Looping(ScriptEngine*, ScriptValue** sp, int32_t argc) {
  looping.store(true);
  (*sp)[argc].SetNil();
  *sp += argc;
}

// Runs main of its engine; with an inner one, runs that synchronously instead.
class ScriptThread : public Thread {
 public:
  ~ScriptThread() override { End(); }
  int32_t Main() override {
    if (inner) return inner->Start(false, 0);
    ScriptValue value[1] = {};
    return CallScriptFunction(engine, 0, 1, value);
  }
  ScriptEngine* engine = nullptr;
  ScriptThread* inner = nullptr;
};

// A worker knows no poll: ending its Thread, or the program's quit, stops the
// endless script within the hang guard's bound, at its line.
TEST_F(ScriptStopTest, AnEndlessScriptStopsWhenItsThreadIsEndedOrTheProgramQuits) {
  const std::string path = folder.Path("endless.kav");
  std::ofstream(path) << "main() {\n  var i = 0;\n  looping();\n  while (1) i++;\n}\n";
  ASSERT_EQ(RegisterScriptFunction(&engine, "looping", &Looping), 1);
  ASSERT_EQ(CompileScript(&engine, path.c_str(), 0), 1) << console.Text();
  const auto waitForLoop = [] {
    while (!looping.load()) std::this_thread::yield();
  };
  const char* const expected = "Runtime error: 17 \nFile: endless.kav\nStopped by the user \nin line 4... \n";
  {
    SCOPED_TRACE("a Thread of its own");
    looping = false;
    console.Clear();
    ScriptThread thread;
    thread.engine = &engine;
    ASSERT_EQ(thread.Start(true, 0), 1);
    waitForLoop();
    EXPECT_TRUE(test::EndsWithin([&] { thread.End(); }));
    EXPECT_EQ(thread.Result(), 0);
    EXPECT_EQ(engine.errorCode, SCRIPT_ERR_STOPPED);
    EXPECT_EQ(console.Text(), expected);
  }
  {
    SCOPED_TRACE("run synchronously inside another Thread");
    looping = false;
    console.Clear();
    ScriptThread outer, inner;
    inner.engine = &engine;
    outer.inner = &inner;
    ASSERT_EQ(outer.Start(true, 0), 1);
    waitForLoop();
    EXPECT_TRUE(test::EndsWithin([&] { outer.End(); }));
    EXPECT_EQ(engine.errorCode, SCRIPT_ERR_STOPPED);
    EXPECT_EQ(console.Text(), expected);
  }
  {
    SCOPED_TRACE("no Thread, the quit");
    looping = false;
    console.Clear();
    int32_t ran = -1;
    std::thread plain([&] {
      ScriptValue value[1] = {};
      ran = CallScriptFunction(&engine, 0, 1, value);
    });
    waitForLoop();
    QuitFlag.store(1);
    EXPECT_TRUE(test::EndsWithin([&] { plain.join(); }));
    QuitFlag.store(0);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(console.Text(), expected);
  }
  // The engine runs again once nothing asks to stop.
  looping = false;
  ASSERT_EQ(Run("main() { var i, s = 0; for (i = 0; i < 5000; i++) s++; return s; }\n"), 1);
  EXPECT_EQ(result[0].GetLong(), 5000);
}

}  // namespace script_stop_test
}  // namespace
}  // namespace vorlan
