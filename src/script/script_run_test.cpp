// The dispatch loop keeps raw pointers into code that the collector moves: a
// script run with a collection forced before every N-th instruction, while a
// deep recursion, method calls, loops, strings and throws are under way, must
// print exactly what the same run prints without them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_heap.h"
#include "script/script_interface.h"
#include "script/script_state.h"
#include "script/script_test_fixture.h"

namespace vorlan {
namespace {

const char* const kScript = R"(
class Node { public: var value, next; Node(v, n); Sum(); }
Node::Node(v, n) { value = v; next = n; }
Node::Sum() { if (next == nil) return value; return value + next->Sum(); }
fails(n) { if (n % 7 == 0) throw(n); return n; }
deep(n, text) {
  if (n == 0) {
    var i, s = 0, a = new(array, 8), t = "";
    for (i = 0; i < 8; i++) a[i] = 0;
    for (i = 0; i < 300; i++) { a[i & 7] = a[i & 7] + i; s += i; }
    while (i > 270) { t = stradd(t, tostring(i % 10)); i--; }
    return stradd(text, "|", t, "|", tostring(s + a[3]));
  }
  try { fails(n); } catch (ExLastException) { text = stradd(text, "!"); }
  return deep(n - 1, stradd(text, tostring(n % 10)));
}
main() {
  var list = nil, i;
  for (i = 1; i <= 40; i++) list = new(Node, i, list);
  println(deep(90, ""));
  println(list->Sum());
  return list->Sum() * 2;
}
)";

struct Outcome {
  int32_t ran = 0;
  std::string text;
  int32_t result = 0;
  uint64_t collections = 0;
  bool codeMoved = false;
};

Outcome RunScript(const std::string& path, int32_t period) {
  test::CaptureConsole console;
  Outcome o;
  ScriptEngine engine;
  if (!engine.Init(4096)) return o;
  ScriptHeap& heap = engine.state->heap;
  // A block kept below the code while it compiles and dropped before the run,
  // so that the first collection moves every function.
  ScriptValue* below = GetScriptVariable(&engine, 0);
  below->SetString(NewScriptString(&engine, 4000));
  if (CompileScript(&engine, path.c_str(), 0)) {
    below->SetNil();
    const uint32_t deepBefore = FindScriptGlobal(&engine, "deep")->w1;
    const uint64_t before = heap.CollectionCount();
    engine.state->interpreter.collectPeriod = period;
    ScriptValue values[1] = {};
    o.ran = CallScriptFunction(&engine, 0, 1, values);
    o.result = values[0].GetLong();
    o.collections = heap.CollectionCount() - before;
    o.codeMoved = FindScriptGlobal(&engine, "deep")->w1 != deepBefore;
  }
  o.text = console.Text();
  engine.Free();
  return o;
}

TEST(ScriptRunTest, ForcedCollectionsAtAnyInstructionChangeNothing) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("script_run_test_" + std::to_string(getpid()) + ".kav")).string();
  std::ofstream(path) << kScript;
  const Outcome plain = RunScript(path, 0);
  ASSERT_EQ(plain.ran, 1) << plain.text;
  EXPECT_EQ(plain.result, 2 * 820);
  ASSERT_NE(plain.text.find("|098765432109876543210987654321|50588"), std::string::npos) << plain.text;
  EXPECT_NE(plain.text.find("!"), std::string::npos);  // the catches ran
  // Periods from every instruction to ones that first strike deep inside the recursion.
  for (int32_t period : {1, 2, 3, 5, 11, 97, 500, 1499, 2999}) {
    const Outcome forced = RunScript(path, period);
    EXPECT_EQ(forced.ran, 1) << period << forced.text;
    EXPECT_EQ(forced.text, plain.text) << period;
    EXPECT_EQ(forced.result, plain.result) << period;
    EXPECT_GT(forced.collections, plain.collections) << period;
    EXPECT_TRUE(forced.codeMoved) << period;
  }
  std::filesystem::remove(path);
}

// A loop's test and step run after its body; an error there still names the
// line the source gives them, also where the body's last line held a call.
TEST(ScriptRunTest, ErrorsInLoopTestsAndStepsNameTheirLines) {
  struct Case {
    const char* script;
    int32_t line;
    const char* printed;
  };
  const Case cases[] = {
      {"main() {\n var i = 0;\n while (i < 3 + (i == 2 ? \"x\" : 0)) {\n  i++;\n  print(i);\n }\n}\n", 3, "12"},
      {"main() {\n var i;\n for (i = 0;\n  i < 5;\n  i = i + (i == 2 ? \"x\" : 1))\n  print(i);\n}\n", 5, "012"},
      {"main() {\n var i;\n for (i = 0;\n  i < (i == 2 ? \"x\" : 5);\n  i++)\n  print(i);\n}\n", 4, "01"},
      {"main() {\n var i;\n for (i = 0; i < 5; i++) {\n  if (i == 3) continue;\n  print(i);\n }\n"
       " i = i + \"x\";\n}\n",
       7, "0124"},
      {"main() {\n var i = 0;\n do {\n  print(i);\n } while (i++ < (i == 2 ? \"x\" : 5));\n}\n", 5, "01"},
  };
  const std::string path =
      (std::filesystem::temp_directory_path() / ("script_run_lines_" + std::to_string(getpid()) + ".kav")).string();
  for (const Case& c : cases) {
    std::ofstream(path) << c.script;
    test::CaptureConsole console;
    ScriptEngine engine;
    ASSERT_TRUE(engine.Init(4096));
    ASSERT_TRUE(CompileScript(&engine, path.c_str(), 0)) << c.script;
    ScriptValue values[1] = {};
    EXPECT_EQ(CallScriptFunction(&engine, 0, 1, values), 0) << c.script;
    EXPECT_EQ(engine.errorLine, c.line) << c.script;
    EXPECT_EQ(console.Text().substr(0, std::strlen(c.printed)), c.printed) << c.script;
    engine.Free();
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vorlan
