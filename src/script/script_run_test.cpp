// The dispatch loop keeps raw pointers into code that the collector moves: a
// script run with a collection forced before every N-th instruction, while a
// deep recursion, method calls, loops, strings and throws are under way, must
// print exactly what the same run prints without them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/thread.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_heap.h"
#include "script/script_interface.h"
#include "script/script_space.h"
#include "script/script_state.h"
#include "script/script_step_table.h"
#include "script/script_test_fixture.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace script_run_test {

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
  int32_t errorCode = 0;
  int32_t errorLine = 0;
  uint64_t collections = 0;
  bool codeMoved = false;
  uint64_t viewWords = 0;  // code words the step table read to make views
};

// A period beyond any run's length turns the sequences of the step table off
// and collects nothing more.
constexpr int32_t kSingleInstructions = 1 << 30;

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
    const uint32_t mainBefore = FindScriptGlobal(&engine, "main")->w1;
    const uint64_t before = heap.CollectionCount();
    engine.state->interpreter.collectPeriod = period;
    ScriptValue values[1] = {};
    o.ran = CallScriptFunction(&engine, 0, 1, values);
    o.result = values[0].GetLong();
    o.collections = heap.CollectionCount() - before;
    o.codeMoved = FindScriptGlobal(&engine, "main")->w1 != mainBefore;
    o.errorCode = engine.errorCode;
    o.errorLine = engine.errorLine;
    if (const ScriptStepTable* steps = engine.state->interpreter.steps) o.viewWords = steps->WordsRead();
  }
  o.text = console.Text();
  engine.Free();
  return o;
}

// The script as a file in the tests' private folder, which goes when they end.
std::string WriteScript(const char* name, const char* text) {
  static const test::TempFolder folder("script-run");
  const std::string path = folder.Path(std::string(name) + ".kav");
  std::ofstream(path) << text;
  return path;
}

TEST(ScriptRunTest, ForcedCollectionsAtAnyInstructionChangeNothing) {
  const std::string path = WriteScript("script_run_test_", kScript);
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
}

// Quotients and remainders of longs, by powers of two and other divisors,
// from slots, literals and the top, against C++'s own.
TEST(ScriptRunTest, LongQuotientsTruncateTowardZero) {
  const int32_t numbers[] = {0, 1, 7, -7, 8, -8, 9, -9, 1023, -1025, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  const int32_t divisors[] = {1, 2, 4, 8, 1024, 1 << 30, 3, -2, -4, 6, INT32_MIN, INT32_MAX};
  std::string script = "main() {\n var n, d, q, r;\n";
  std::string expected;
  for (const int32_t n : numbers)
    for (const int32_t d : divisors) {
      // A literal of the most negative long is written as a difference.
      auto text = [](int32_t v) {
        return v == INT32_MIN ? std::string("(-2147483647 - 1)") : std::to_string(v);
      };
      script += " n = " + text(n) + "; d = " + text(d) + "; q = n / d; r = n % d;\n";
      script += " print(q, \" \", r, \" \", n / " + text(d) + ", \" \", (n + 0) % d, \" \");\n";
      const int32_t q = n / d;
      const int32_t r = n % d;
      expected += std::to_string(q) + " " + std::to_string(r) + " " + std::to_string(q) + " " + std::to_string(r) + " ";
    }
  script += " return 0;\n}\n";
  const std::string path = WriteScript("script_run_quotients_", script.c_str());
  for (const int32_t period : {0, kSingleInstructions}) {
    const Outcome o = RunScript(path, period);
    EXPECT_EQ(o.ran, 1) << o.text;
    EXPECT_EQ(o.text, expected) << period;
  }
}

// Sequences of instructions that run as one step when their operands are
// longs must answer, print and fail exactly as the single instructions do:
// operands of other types, wrapping longs, slots stepped in place, branches
// taken and not, errors inside a sequence, and code that moves while they run.
TEST(ScriptRunTest, StepSequencesDoWhatTheSingleInstructionsDo) {
  struct Case {
    const char* script;
    int32_t errorLine;  // 0: runs through
  };
  const Case cases[] = {
      // Long results written as parts and read back by slot loads, returns
      // and returned slots: calls of small functions per item, products
      // that wrap, quotients and remainders, a float quotient of a long sum,
      // returned slots of every kind, then a returned long used as an array.
      {"a(i, j) {\n var ij = i + j;\n return 1.0 / (ij * (ij + 1) / 2 + i + 1);\n}\n"
       "k(x) { var y = x * 65537; return y; }\nq(x) { return x / 3 - x % 3; }\ns(x) { var t = x; return t; }\n"
       "main() {\n var i, j, sum = 0.0, n = 0;\n for (i = 0; i < 4; i++) for (j = 0; j < 4; j++) sum += a(i, j) * j;\n"
       " print(sum, \" \");\n for (i = 2147483640; i > 0; i += 3) { n = n + k(i); print(q(i), \" \"); }\n"
       " print(n, \" \", s(5), s(2.5), s(\"x\"), s(nil), \" \", s(n) + s(-n));\n n = s(7);\n return n[1];\n}\n",
       15},
      // Longs that wrap, negative operands, every operation and comparison.
      {"main() {\n var a = 2147483647, b = -7, s = 0, i;\n"
       " for (i = 0; i < 5; i++) { s = a + i; print(s, \" \"); s = b - i; s = s * a; print(s, \" \");\n"
       "  s = b & i; s = s | 12; s = s ^ a; print(s, \" \");\n"
       "  if (i == 2) print(\"eq \"); if (i != 3) print(\"ne \"); if (b <= i) print(\"le \");\n"
       "  if (i > 1) print(\"gt \"); if (i >= 4) print(\"ge \"); }\n"
       " i = 10; while (i > 0) i--; print(i);\n return s + i;\n}\n",
       0},
      // Counted loops against a literal: each comparison, a counter that
      // wraps past the largest long, and counters that the body turns into a
      // float or a string.
      {"main() {\n var i, s = 0;\n for (i = 0; i < 3; i++) print(i);\n for (i = 0; i <= 3; i++) print(i);\n"
       " for (i = -3; i != 2; i++) print(i);\n for (i = 0; i == 0; i++) print(\"once\");\n"
       " for (i = 2147483645; i > 0; i++) print(i, \" \");\n for (i = 2147483646; i >= 5; i++) s = s + i;\n"
       " for (i = -5; i <= -2; i++) s = s + i;\n"
       " for (i = 0; i < 5; i++) { if (i == 2) i = 2.5; print(i, \" \"); }\n return s + i;\n}\n",
       0},
      {"main() {\n var i, s = 0;\n for (i = 0;\n  i < 9;\n  i++)\n  if (i == 1) i = \"x\";\n return s;\n}\n", 5},
      // Loops stepped either way against a bound in a slot: each comparison,
      // the bound changed by the body, the counter as its own bound, a
      // counter that wraps past the largest long, a float bound, a counter
      // the body turns into a float; then a bound that becomes a string.
      {"main() {\n var i, n = 3, m = -2, z = 0, s = 0, f = 2.5, k;\n"
       " for (i = 0; i < n; i++) print(i);\n for (i = 0; i <= n; i++) print(i);\n for (i = 5; i > m; i--) print(i);\n"
       " for (i = 5; i >= n; i--) s = s + i;\n for (i = -3; i != n; i++) s = s + i;\n for (i = 0; i == z; i++) print(\"once\");\n"
       " for (i = 0; i < n; i++) { n = n - 1; print(i, n, \" \"); }\n for (i = 0; i == i; i--) if (i < -3) break;\n"
       " for (k = 2147483645; k > m; k++) print(k, \" \");\n for (i = 0; i < f; i++) print(i, \" \");\n"
       " n = 3;\n for (i = 0; i < n; i++) { if (i == 1) i = 1.5; print(i, \" \"); }\n print(s, \" \", i, \" \", k);\n"
       " for (i = 0; i < n; i++) if (i == 1) n = \"x\";\n return s;\n}\n",
       17},
      // (The loop's end is read with the next statement's line.)
      {"main() {\n var i, s = 0, n = 9;\n for (i = 0; i < n; i++)\n  if (i == 1) i = \"x\";\n return s;\n}\n", 5},
      // Counted loops whose body is one sum: lines between, each comparison,
      // wrapping sums, a counter or a sum of its own as the target, a float
      // target, a float counter, a function that ends after such a loop (the
      // top is its result), and a string met on the first turn.
      {"g() { var i, s = 0; for (i = 0; i < 4; i++) s += i; }\n"
       "main() {\n var i, s = 0, t = 0, f = 0.5;\n for (i = 0; i < 5; i++)\n  s += i;\n"
       " for (i = -3; i != 4; i++) t -= i;\n for (i = 0; i <= 6; i++) t = t - 7;\n"
       " for (i = 2147483640; i > 0; i++) s = s + 2147483647;\n print(s, \" \", t, \" \", i, \" \", g(), \" \");\n"
       " for (i = 0; i < 20; i++) i = i + 2;\n print(i, \" \");\n"
       " for (i = 0; i < 6; i++) s = i + s;\n for (i = 0; i < 6; i++) s = s + s;\n print(s, \" \");\n"
       " for (i = 0; i < 4; i++) f = f + i;\n for (i = 0; i == 0; i++) s = s - 1;\n"
       " for (i = 2147483645; i >= 5; i++) s -= i;\n print(f, \" \", s, \" \");\n"
       " i = 0.5; while (i < 3) { t += 2; i++; }\n print(i, \" \", t);\n s = \"x\";\n"
       " for (i = 0; i < 3; i++)\n  s = s + i;\n return s;\n}\n",
       23},
      // Floats in every shape of those sequences, alone and beside longs: a
      // slot summed into itself, the top read as an operand, members, items
      // stored, tests of each relation (NaN among them, and a long on the
      // left, which truncates the float), and a string met among floats.
      {"class P { public: var x; Step(k); }\n"
       "P::Step(k) { x = x + k; x = x * k; x = x - 0.5; return x; }\n"
       "main() {\n var f = 1.5, g = 0.25, n = 3, s = 0.0, i, a = new(array, 4), p = new(P), q = sqrt(-1.0);\n"
       " for (i = 0; i < 4; i++) { s = s + f; s = g * s; s = n - s; a[i] = s * g; }\n"
       " print(s, \" \", a[3], \" \", a[0] + a[1], \" \");\n"
       " s = f; s = s + s; s = s * n; print(s, \" \", n + f, \" \", f - n, \" \", (f + g) * (g - f), \" \");\n"
       " p->x = 2; print(p->Step(1.5), \" \", p->Step(2), \" \");\n"
       " for (i = 0; i < 3; i++) {\n  if (f < g) print(\"lt \"); if (f <= 1.5) print(\"le \"); if (f > n) print(\"gt \");\n"
       "  if (f >= g) print(\"ge \"); if (f == 1.5) print(\"eq \"); if (f != g) print(\"ne \");\n"
       "  if (q < f) print(\"qlt \"); if (q <= f) print(\"qle \"); if (q >= g) print(\"qge \"); if (q != q) print(\"qne \");\n"
       "  if (n > 2.5) print(\"trunc \"); if (n == 3.5) print(\"eq3 \"); f = f - 0.5;\n }\n"
       " s = \"x\";\n for (i = 0; i < 2; i++)\n  s = s * f;\n return s;\n}\n",
       17},
      // Float literals as operands of every shape: of float and long slots,
      // members and items, tests of each relation (a long on the left
      // truncates), a counted loop against a float bound, a slot stepped by a
      // float literal, and a string met on the way.
      {"class P { public: var x; Step(); }\n"
       "P::Step() { x = x * 1.5; x = x - 0.25; return x; }\n"
       "main() {\n var f = 2.0, n = 3, i, s = 0.0, a = new(array, 3), p = new(P), t = 0;\n"
       " for (i = 0; i < 3; i++) { s = f * 0.5; s = s + 0.25; a[i] = s * 2.5; f = f - 0.75; n = n + 0.5; }\n"
       " print(s, \" \", f, \" \", n, \" \", a[0] + a[2], \" \", (f + 1.0) * (n - 2.5), \" \");\n"
       " p->x = 2; print(p->Step(), \" \", p->Step(), \" \");\n"
       " for (i = 0; i < 4; i++) {\n  if (f < 0.5) t += 1; if (f <= -0.25) t += 10; if (f > -1.5) t += 100;\n"
       "  if (f >= 0.5) t += 1000; if (f == -0.25) t += 10000; if (f != 0.5) t += 100000;\n"
       "  if (i > 1.5) t += 1000000; if (i == 2.5) t += 10000000; f = f + 0.25;\n }\n"
       " for (i = 0; i < 2.5; i++) t = t + 1;\n i = 1; i = i + 0.5; print(t, \" \", i, \" \");\n"
       " s = \"x\";\n for (i = 0; i < 2; i++)\n  s = s * 2.0;\n return s;\n}\n",
       17},
      // Quotients and remainders of slots, literals and the top: signs, a
      // divisor of -1 (the quotient that wraps), floats, a float remainder,
      // a caught division by zero, then one that ends the run.
      {"main() {\n var a = 17, b = -5, m = -2147483647 - 1, f = 7.5, z = 0, i, q = 0;\n"
       " for (i = 1; i < 4; i++) { q = a / i; print(q, \" \", a % i, \" \", b / i, \" \", b % i, \" \"); }\n"
       " q = m / -1; print(q, \" \", m % -1, \" \", (a + b) / 4, \" \", (a + b) % 5, \" \", f / 2, \" \", a / f, \" \", f % 2, \" \");\n"
       " q = f; q = q / 3; print(q, \" \");\n"
       " try { q = a / z; } catch (ExDivisionByZero) { print(\"div \"); }\n"
       " try { q = (a + 1) % z; } catch (ExDivisionByZero) { print(\"mod \"); }\n"
       " q = f / 0.0;\n return q;\n}\n",
       8},
      // Items read by a slot's index: arrays of arrays, a string, the index
      // slot being the array itself, a caught index out of range, then a
      // float index that ends the run.
      {"main() {\n var a = new(array, 3), s = \"abc\", i, j, t = 0, f = 1.0, m = new(array, 2);\n"
       " for (i = 0; i < 3; i++) a[i] = i * 2;\n m[0] = a; m[1] = m;\n"
       " for (i = 0; i < 3; i++) { j = 2 - i; t = t + a[i] + s[i] + m[0][j]; }\n print(t, \" \", m[1][0][2], \" \");\n"
       " try { i = 3; t = a[i]; } catch (ExOutOfRange) { print(\"range \"); }\n"
       " return a[f];\n}\n",
       8},
      // Calls whose arguments are loaded straight: slots and literals of any
      // type, native and byte-code callees, a wrong count and a callee that is
      // no function.
      {"two(a, b) { return stradd(tostring(a), \"/\", tostring(b)); }\n"
       "one(a) { return a; }\n"
       "main() {\n var s = \"ab\", f = 2.5, n = 7, g = 3;\n"
       " print(strcmp(s, \"ab\"), \" \", strcmp(\"b\", s), \" \", two(f, n), \" \", two(\"x\", 1.25), \" \");\n"
       " print(one(s), one(4), one(nil), \" \", tostring(n), \" \", two(s, s));\n"
       " print(one(1, 2));\n return g(n);\n}\n",
       7},
      {"main() {\n var g = 3, n = 1;\n print(n);\n return g(n, 2);\n}\n", 4},
      // Natives answered in place: texts in slots and literals, the same
      // text twice, a native with no such form, counts other than two, and
      // arguments the native refuses.
      {"main() {\n var s = \"ab\", t = \"abc\", n = 3;\n"
       " print(strcmp(s, \"ab\"), \" \", strcmp(t, s), \" \", strcmp(s, s), \" \", strstr(t, \"c\"), \" \");\n"
       " if (strcmp(s, t) < 0) print(\"lt \");\n print(n);\n return strcmp(s, n);\n}\n",
       6},
      {"main() {\n var s = \"ab\";\n print(strcmp(s, \"ab\"));\n return strcmp(nil, s);\n}\n", 4},
      {"main() {\n var s = \"ab\";\n print(strcmp(s, \"ab\"));\n return strcmp(s, s, s);\n}\n", 4},
      {"main() {\n var s = \"ab\";\n print(strcmp(s, \"ab\"));\n return strcmp(s);\n}\n", 4},
      // Its answer tested against a long literal, by each comparison, and
      // against a float; then refused on a line of its own.
      {"main() {\n var s = \"ab\", t = \"abc\", n = 0, i;\n for (i = 0; i < 3; i++) {\n"
       "  if (strcmp(s, \"ab\") == 0) n = n + 1;\n  if (strcmp(s, t) != 0) n = n + 10;\n"
       "  if (strcmp(t, s) > 0) n = n + 100;\n  if (strcmp(s, t) >= 5) n = n + 1000;\n"
       "  if (strcmp(s, \"b\") <= 2) n = n + 10000;\n  if (strcmp(s, s) < 1) n = n + 100000;\n"
       "  if (strcmp(s, \"ab\") == 0.5) n = n - 1;\n }\n print(n);\n if (strcmp(s, 3) == 0) n = 0;\n return n;\n}\n",
       13},
      // Tested against zero only whether the texts are equal: lengths that
      // differ, a prefix, the empty text, a difference in the last byte past
      // a whole vector and one inside a middle vector; against a nonzero
      // literal the answer itself counts.
      {"main() {\n var e = \"\", a = \"abcdefghijklmnopq\", b = \"abcdefghijklmnopr\", c = \"abcdefghijklmnop\";\n"
       " var n = 0, i;\n for (i = 0; i < 2; i++) {\n"
       "  if (strcmp(a, b) == 0) n = n + 1;\n  if (strcmp(a, c) == 0) n = n + 2;\n  if (strcmp(c, a) != 0) n = n + 4;\n"
       "  if (strcmp(e, \"\") == 0) n = n + 8;\n  if (strcmp(a, \"abcdefghijklmnopq\") == 0) n = n + 16;\n"
       "  if (strcmp(a, b) == -1) n = n + 32;\n  if (strcmp(c, a) != -113) n = n + 64;\n"
       "  if (strcmp(\"ab\", \"abc\") != 0) n = n + 128;\n  if (strcmp(e, \"x\") == 0) n = n + 256;\n"
       "  if (strcmp(\"xyz\", \"xyw\") != 0) n = n + 512;\n  if (strcmp(a, a) != 0) n = n + 1024;\n"
       "  if (strcmp(\"xyz\", \"xyz\") != 0) n = n + 2048;\n"
       "  if (strcmp(\"0123456789012345678901234567890123456789\", \"01234567890123456789X1234567890123456789\") == 0) n = n + 4096;\n"
       "  if (strcmp(\"0123456789012345678901234567890123456789012345678\", "
       "\"01234567890123456789X1234567890123456789012345678\") == 0) n = n + 8192;\n"
       " }\n print(n);\n return strcmp(e, nil) == 0;\n}\n",
       21},
      // == and != against a long of a string, a nil, a float and an object
      // (a string against a number is false, not an error), then an order
      // that raises.
      {"main() {\n var s = \"123\", z = nil, f = 1.0, o = new(array, 2), n = 0, k = 0, i;\n"
       " for (i = 0; i < 2; i++) {\n  if (s == 123) n = n + 1;\n  if (s != 123) n = n + 2;\n"
       "  if (z == 0) n = n + 4;\n  if (z != k) n = n + 8;\n  if (f == 1) n = n + 16;\n  if (o == k) n = n + 32;\n"
       "  if (o != 0) n = n + 64; if (\"123\" != 123) n = n + 128; if (0.5 == 0) n = n + 256;\n }\n print(n);\n"
       " if (s < 5) n = 0;\n return n;\n}\n",
       13},
      // Zero tests whose branch lands on the next statement's line: taken and
      // not, an error in the guarded statement on the test's own line, in the
      // statement the branch lands on, and a refused call on its own line.
      {"main() {\n var s = \"ab\", n = 0, i;\n for (i = 0; i < 3; i++) {\n"
       "  if (strcmp(s, \"ab\") == 0) n = n + 1;\n  if (strcmp(s, \"x\") == 0) n = n + 10;\n"
       "  if (strcmp(s, \"ab\") != 0) n = n + 100;\n  if (strcmp(s, \"x\") != 0) n = n + 1000;\n }\n"
       " print(n);\n if (strcmp(s, \"x\") == 0) n = 0;\n return strcmp(s, n) == 0;\n}\n",
       11},
      {"main() {\n var s = \"ab\", n = 0;\n if (strcmp(s, \"x\") == 0) n = 1;\n print(n);\n"
       " if (strcmp(s, \"ab\") == 0) n = n + \"x\";\n return n;\n}\n",
       5},
      {"main() {\n var s = \"ab\", n = \"x\";\n if (strcmp(s, \"x\") == 0) n = 1;\n n = n - 1;\n return n;\n}\n",
       4},
      {"main() {\n var s = \"ab\", n = 0;\n if (strcmp(s, \"x\") == 0) n = 1;\n if (strcmp(n, s) == 0) n = 2;\n"
       " return n;\n}\n",
       4},
      // A long literal added to or taken from the slot it is stored back
      // into: wrapping, a float and a string in the slot, and a stack filled
      // at the push of the literal (three more locals bring it there).
      {"main() {\n var k = 2147483646, f = 0.5, j = 3, i;\n for (i = 0; i < 3; i++) { k = k + 1; j = j - 5; f = f + 1; }\n"
       " print(k, \" \", j, \" \", f, \" \");\n k = -2147483647;\n k = k - 2;\n print(k);\n j = \"s\";\n"
       " j = j + 1;\n return j;\n}\n",
       9},
      {"r(n) {\n var a = n, p0, p1, p2;\n a = a + 1;\n return r(a);\n}\nmain() {\n return r(0);\n}\n", 3},
      // == and != of other types against longs: a nil against nonzero and
      // zero longs, a string against zero.
      {"main() {\n var z = nil, s = \"t\", k = 5, n = 0, i;\n for (i = 0; i < 2; i++) {\n"
       "  if (z == 5) n = n + 1;\n  if (z != k) n = n + 2;\n  if (z == 0) n = n + 4;\n  if (s == 0) n = n + 8;\n"
       "  if (s != 0) n = n + 16;\n  if (\"\" == 0) n = n + 32;\n }\n return n;\n}\n",
       0},
      // Literals of other types pushed as operands and arguments, then one
      // that a sum refuses.
      {"main() {\n var x = 3, s, i;\n for (i = 0; i < 3; i++) { x = x * 0.5; s = i - 0.25;\n"
       "  print(x, \" \", s, \" \", \"lit\", nil, \" \"); s = 1.5; print(s); }\n return x + \"s\";\n}\n",
       5},
      // The same as a loop's test, whose branch jumps back while it holds,
      // and refused there on the loop's line.
      {"main() {\n var s = \"ab\", t = \"abcd\", n = 0;\n"
       " while (strcmp(s, t) != 0) { n = n + 1; if (n == 2) t = \"ab\"; }\n"
       " while (strcmp(t, s) == 0) { n = n + 10; print(n, \" \"); if (n > 40) t = 5; }\n return n;\n}\n",
       4},
      // Calls of it that span lines, at each place a line may begin, and
      // one refused on the line of its last argument.
      {"main() {\n var s = \"ab\", n = 0, i;\n for (i = 0; i < 3; i++) {\n  if (strcmp(s,\n   \"ab\") == 0) n = n + 1;\n"
       "  if (strcmp(\n   s, \"ac\") < 0) n = n + 10;\n  n = n + strcmp(s, \"ab\"\n   );\n"
       "  n = n + strcmp(s\n   , \"b\");\n }\n print(n);\n return strcmp(\"x\",\n  n);\n}\n",
       15},
      // Such calls tested against zero with == and !=, at each place a line
      // may begin, taken and not, as a loop's test that jumps back, and one
      // refused on the line of its last argument.
      {"main() {\n var s = \"ab\", t = \"abc\", n = 0, i, k;\n for (i = 0; i < 2; i++) {\n"
       "  if (strcmp(\n   s, t) == 0) n = n + 1;\n  if (strcmp(s\n   , \"ab\") == 0) n = n + 2;\n"
       "  if (strcmp(s,\n   t) != 0) n = n + 4;\n  if (strcmp(s, \n   \"ab\") != 0) n = n + 8;\n"
       "  if (strcmp(t, s\n   ) == 0) n = n + 16;\n  if (strcmp(s, s\n   ) == 0) n = n + 32;\n"
       "  k = 0;\n  while (strcmp(s,\n   t) != 0) { k = k + 1; if (k == 3) t = \"ab\"; }\n  n = n + k * 64;\n"
       "  t = \"abc\";\n }\n print(n);\n if (strcmp(s,\n  n) == 0) n = 0;\n return n;\n}\n",
       24},
      // The line such a call leaves, read by an error in the statement it guards.
      {"main() {\n var s = \"ab\", n = 0;\n if (strcmp(s,\n   \"ab\") == 0) n = n + 1;\n print(n);\n"
       " if (strcmp(\n   s, \"ab\") == 0) n = n + \"x\";\n return n;\n}\n",
       7},
      // The line after such a call, where it is the call's own and where the
      // expression goes on on the next.
      {"main() {\n var s = \"ab\", x;\n x = strcmp(s, \"ab\") + 1;\n print(x);\n x = strcmp(s,\n  \"ab\") + \"s\";\n"
       " return x;\n}\n",
       6},
      {"main() {\n var s = \"ab\", x;\n x = strcmp(s, \"ab\") + 1;\n print(x);\n x = strcmp(s, \"ab\")\n  + \"s\";\n"
       " return x;\n}\n",
       6},
      {"main() {\n var s = \"ab\", x;\n print(s);\n x = strcmp(s, \"ab\") + \"s\";\n return x;\n}\n", 4},
      // Items read at a computed index: arrays, a string, an index out of
      // range either way, and a float in the index's place.
      {"main() {\n var a = new(array, 4), t = \"wxyz\", i, s = 0, f = 1.5;\n"
       " for (i = 0; i < 4; i++) a[i] = i * 10;\n a[2] = \"two\";\n"
       " for (i = 0; i < 9; i++) { print(a[i & 3], \" \", t[i & 3], \" \", a[i - i], \" \"); }\n"
       " print(a[f - 1]);\n return s;\n}\n",
       6},
      {"main() {\n var a = new(array, 4), i = 2;\n a[1] = 5;\n print(a[i - 1]);\n print(a[i - 3]);\n"
       " return 0;\n}\n",
       5},
      {"main() {\n var a = new(array, 4), i = 2;\n a[0] = 5;\n print(a[i - 2]);\n print(a[i + 2]);\n"
       " return 0;\n}\n",
       5},
      {"main() {\n var a = 3, i = 2;\n print(i);\n print(a[i + 1]);\n return 0;\n}\n", 4},
      // Items read by a slot's or literal's index, into the top and pushed,
      // and by a sum or difference of two slots or a slot and a literal:
      // longs, floats, strings, nil and objects as items, arrays of arrays,
      // bytes of a string, branches on items, a negative index and one past
      // the end caught, then one past the end inside an expression.
      {"main() {\n var a = new(array, 5), m = new(array, 2), s = \"abc\", i, j, k = -1, t = 0, u, o = new(array, 1);\n"
       " a[0] = 1; a[1] = 2.5; a[2] = \"x\"; a[3] = nil; a[4] = o; m[0] = a; m[1] = m;\n"
       " for (i = 0; i < 5; i++) { u = a[i]; print(u == o, \" \"); if (!a[i] && i < 9) t = t + 1; if (a[i]) t = t + 10; }\n"
       " for (i = 0; i < 3; i++) { j = 2 - i; print(m[0][j], \" \", m[1][0][i], \" \", s[i], \" \", a[i + j], \" \", a[j - i + 2], \" \", a[i - 0], \" \");\n"
       "  u = a[i + j]; print(u, \" \"); u = a[i - k]; print(u, \" \"); u = a[j - j]; t = t + u; u = a[i - 0]; if (u == o || !a[j + 1]) t = t + 100; }\n"
       " print(t, \" \", a[0] + a[1], \" \", m[1][1][0][1]);\n"
       " try { u = a[k]; } catch (ExOutOfRange) { print(\" neg\"); }\n"
       " try { u = a[i + 3]; } catch (ExOutOfRange) { print(\" past\"); }\n"
       " u = m[0][j] + a[i - 9];\n return u;\n}\n",
       10},
      // An index that is no long, and containers that are no arrays.
      {"main() {\n var b = new(array, 2), i = 1, f = 0.5;\n b[0] = 4; b[1] = 5;\n"
       " print(b[i], \" \", b[i - 1] + b[i + 0], \" \", b[1]);\n print(b[f + i]);\n return 0;\n}\n",
       5},
      {"main() {\n var a = 3, i = 1;\n print(i);\n return a[i] + 1;\n}\n", 4},
      {"main() {\n var a = nil, i = 1;\n print(i);\n print(a[i + 1]);\n return 0;\n}\n", 4},
      {"main() {\n var a = \"ab\", i = 1, n;\n n = a[i] + a[i - 1];\n print(n);\n return a[i + 1];\n}\n", 5},
      // Items read while strings built make collections move the arrays.
      {"main() {\n var a = new(array, 3), m = new(array, 1), i, t = 0, w = \"\";\n"
       " a[0] = 1; a[1] = 2; a[2] = 3; m[0] = a;\n"
       " for (i = 0; i < 3000; i++) { t = t + m[0][i % 3] + a[i - i] + a[2 - (i & 1)]; w = stradd(w, tostring(i & 7)); }\n"
       " print(t, \" \", sizeof(w));\n return t;\n}\n",
       0},
      // Items stored from a value computed in one step: arrays, bytes of a
      // string, the stored value as the expression's value, an index out of
      // range.
      {"main() {\n var a = new(array, 4), t = \"wxyz\", i, s = 0, f = 0.5;\n"
       " for (i = 0; i < 4; i++) a[i] = 0;\n"
       " for (i = 0; i < 10; i++) { a[i & 3] = a[i & 3] + i; t[i & 3] = t[i & 3] - 1; s = s + (a[1] = a[1] | 64); }\n"
       " a[2] = f; a[2] = a[2] + 1;\n print(a[0], \" \", a[1], \" \", a[2], \" \", a[3], \" \", t, \" \", s);\n"
       " i = 4;\n a[i] = a[0] + 1;\n return s;\n}\n",
       8},
      // Floats and strings in the places of longs.
      {"main() {\n var f = 1.5, i = 0, t = \"ab\", n = 3;\n"
       " while (f < 4) { f = f + 1; i++; }\n f++; print(f, \" \", i, \" \");\n"
       " n = n + 0.25; print(n, \" \"); n = i + f; print(n, \" \");\n"
       " if (t == \"ab\") print(\"same \"); n = 2; n = n * f; print(n);\n return i;\n}\n",
       0},
      // Lines that nothing reads (a block's end before a loop's test, an
      // else's jump) passed over: errors after them name their own lines,
      // and a continue's line is read by the loop's step it jumps to.
      {"main() {\n var x = 27, n = 0;\n while (x != 1) {\n  if (x % 2 == 0)\n   x = x / 2;\n  else\n   x = 3 * x + 1;\n"
       "  n++;\n }\n print(n);\n x = \"s\";\n while (x > 1) {\n  n++;\n }\n return n;\n}\n",
       12},
      {"main() {\n var i, n = 0;\n for (i = 0; i < 5; i++) {\n  if (i == 2) {\n   i = \"x\";\n   continue;\n  }\n  n++;\n }\n"
       " return n;\n}\n",
       6},
      {"main() {\n var n = 5;\n if (n > 100)\n  n = 0;\n else\n  n = n - 1;\n n = n + \"x\";\n return n;\n}\n", 7},
      {"main() {\n var n = 500;\n if (n > 100)\n  n = 0;\n else\n  n = n - 1;\n n = n + \"x\";\n return n;\n}\n", 7},
      // An error inside a sequence: the line and code of the single instruction.
      {"main() {\n var i, s = 0;\n for (i = 0; i < 4; i++) s = s + i;\n print(s);\n"
       " s = \"x\";\n s = s - i;\n return s;\n}\n",
       6},
      {"main() {\n var i = 0, s = nil;\n while (i < 3) i++;\n print(i);\n i = s;\n i++;\n return i;\n}\n", 6},
      {"main() {\n var i = 1, s = \"a\";\n if (i < s) print(1);\n return 0;\n}\n", 3},
      // Array items and arguments computed in place, with a float among them.
      {"g(x) { return x * 2; }\n"
       "main() {\n var a = new(array, 8), i, s = 0, f = 0.5;\n for (i = 0; i < 8; i++) a[i] = 0;\n"
       " for (i = 0; i < 40; i++) { a[i & 7] = a[i & 7] + i; s = s + g(i - 1) + g(f - 1); }\n"
       " print(a[3], \" \", s);\n return a[3];\n}\n",
       0},
      // Globals pushed as operands, changing between reads, then a string.
      {"var g;\nmain() {\n var s = 0, i;\n g = 2;\n for (i = 0; i < 5; i++) { s = s + g; g = g * 3; }\n"
       " print(s, \" \", g);\n g = \"x\";\n return s - g;\n}\n",
       8},
      // Entries: a wrong argument count, and a recursion that fills the stack.
      {"f(a) { return a; }\nmain() {\n var x = 1;\n print(f(x));\n return f(x, 2);\n}\n", 5},
      {"r(n) {\n var a = n;\n return r(a + 1);\n}\nmain() {\n return r(0);\n}\n", 3},
      // A member stepped in place, then holding a float and a string.
      {"class C { public: var n; Add(k); }\n"
       "C::Add(k) { n += k; n -= 1; n = n * 2; return n; }\n"
       "main() {\n var c = new(C), i;\n c->n = 0;\n for (i = 0; i < 5; i++) print(c->Add(i), \" \");\n"
       " c->n = 1.5;\n print(c->Add(2), \" \");\n c->n = \"s\";\n c->Add(1);\n return 0;\n}\n",
       2},
      // Members pushed as arguments and operands: longs, then a string and a
      // float, which fail in the callee.
      {"two(x, y) { return x * 10 + y; }\n"
       "class P { public: var a, b; P(x, y); F(); }\n"
       "P::P(x, y) { a = x; b = y; }\n"
       "P::F() {\n var t = b;\n return two(a, b) + two(t, a) + a;\n}\n"
       "main() {\n var p = new(P, 1, 2), q = new(P, \"s\", 1.5), r;\n print(p->F(), \" \");\n r = q->F();\n return r;\n}\n",
       1},
      // Branches on every kind of value: && and || chains, ! of longs,
      // floats, strings and nil, loops left by break and continue, an else
      // on its own line; then ! of an object.
      {"class K { public: var v; }\n"
       "main() {\n var vals = new(array, 6), i, j, n = 0, t;\n"
       " vals[0] = 0; vals[1] = 3; vals[2] = 0.0; vals[3] = 2.5; vals[4] = \"s\"; vals[5] = nil;\n"
       " for (i = 0; i < 6; i++) {\n  t = vals[i];\n"
       "  if (!t) n = n + 1; if (!t && i > 1) n = n + 10; if (t || i == 0) n = n + 100;\n"
       "  if (!(!t)) n = n + 1000;\n  while (!t) { t = 1; n = n + 10000; }\n"
       "  for (j = 0; j < 9; j++) { if (j == 5) break; if (j & 1) continue; n = n + 3; }\n"
       "  if (i > 2)\n   n = n - 1;\n  else\n   n = n + 2;\n  print(n, \" \");\n }\n"
       " t = new(K);\n if (!t) n = 0;\n return n;\n}\n",
       0},
      // Items stored from slots and literals of every kind, into arrays and
      // a byte string, an index that is its own value, the stored value read
      // back as the statement's; then an index past the end.
      {"main() {\n var a = new(array, 4), b = new(array, 2), t = \"abcd\", i, v = 2.5, w, n = 0;\n"
       " for (i = 0; i < 4; i++) { a[i] = i; a[i] = v; a[i] = \"x\"; a[i] = nil; a[i] = 7; a[i] = i; }\n"
       " b[0] = a; b[1] = b; i = 1; a[i] = i; w = a[i] = 9;\n"
       " for (i = 0; i < 4; i++) { t[i] = 65; n = n + a[i]; }\n"
       " print(n, \" \", w, \" \", t, \" \", sizeof(b[0]));\n i = 4;\n a[i] = 1;\n return n;\n}\n",
       8},
      // Members by name at one instruction for objects of three classes
      // whose members sit at other indexes (a derived one too), read and
      // written from a plain function and from a method, while strings built
      // make collections move the objects; then a member the class hides.
      {"class A { public: var x, y; A(v); Sum(o); }\n"
       "class B { public: var y, z, x; B(v); }\n"
       "class D : A { public: var w; D(v); }\n"
       "class H { var x; public: H(); }\n"
       "A::A(v) { x = v; y = 1; }\nB::B(v) { x = v; y = 2; z = 3; }\nD::D(v) { super(v); w = 4; }\n"
       "H::H() { x = 5; }\n"
       "A::Sum(o) { o->x = o->x + 1; return o->x + o->y; }\n"
       "bump(o, k) { o->x = o->x + k; return o->x * o->y; }\n"
       "main() {\n var all = new(array, 3), i, s = 0, t = \"\", a = new(A, 0);\n"
       " all[0] = new(A, 1); all[1] = new(B, 2); all[2] = new(D, 3);\n"
       " for (i = 0; i < 900; i++) { s = s + bump(all[i % 3], i) + a->Sum(all[(i + 1) % 3]);\n"
       "  t = stradd(t, tostring(i & 7)); }\n"
       " print(s, \" \", all[0]->x, \" \", all[1]->x, \" \", all[2]->x, \" \", sizeof(t));\n"
       " s = s + bump(new(H), 1);\n return s;\n}\n",
       10},
      // Float results kept in a register across the steps after them: every
      // operation on float and long slots and literals, mixed; sums of
      // products (an operand computed above the kept one), quotients, tests
      // of each relation with NaN and infinities, member and item stores, a
      // vector met on the way (which the single instructions answer), the
      // functions of one number; then a division by zero inside a chain.
      {"class P { public: var x, y; Scale(k); }\n"
       "P::Scale(k) { x = x * k + 0.5; y = y / k - x * 2; return x + y; }\n"
       "main() {\n var f = 1.5, g = -0.25, n = 3, m = -7, z = 0.0, s = 0.0, i, a = new(array, 4), p = new(P);\n"
       " var q = sqrt(-1.0), h = 1000000.0, v = vector(1, 2, 3), t;\n h = h * h * h * h * h * h * h;\n"
       " for (i = 0; i < 4; i++) {\n  s = f * g + n * 0.5 - m / 4.0 + f * f * f; t = 2.0 * s * f + g; s = t - s + n;\n"
       "  a[i] = s * g + i; print(s * 1048576.0, \" \", t * 1048576.0, \" \", a[i] * 1048576.0, \" \");\n"
       "  if (s * 2.0 + f > t) print(\"gt \"); if (s - 1.0 < q) print(\"nan \"); if (g * g >= 0.0625) print(\"ge \");\n"
       "  if (f * 2.0 != 3) print(\"ne \"); if (n * 1.0 == 3) print(\"eq \"); if (q * 1.0 <= f) print(\"qle \");\n"
       "  if (s / 2 < f * f) print(\"lt \"); if (n * 0.5 > m * 1.0) print(\"nm \");\n"
       "  t = h * h - h * h; print(t, \" \", h * 2.0 * h, \" \", -h * h, \" \", h * 0.0, \" \");\n"
       "  f = f * 0.5 + sqrt(f) * sin(g) * 0.25 - cos(f) / 3 - n * m * 0.01 + 1.0; print(f * 1048576.0, \" \");\n"
       "  p->x = f; p->y = n; print(p->Scale(f + 1.0) * 1048576.0, \" \", (f + g) * (g - f) * (n - f), \" \");\n"
       "  g = g - 0.125; n = n * 2 - 1; m = m * 3;\n }\n"
       " t = f * 2.0 + v; print(t, \" \", v * f * 2.0, \" \", f * 2.0 - n * 0.5 * v, \" \");\n"
       " t = f * 2.0 / z;\n return t;\n}\n",
       19},
      // A chain that meets a string and a nil: the error of the single
      // instruction, on the line that holds it; members mixed in a method while
      // strings built make collections move the objects.
      {"main() {\n var f = 2.5, s = \"x\", r = 0.0, i;\n"
       " for (i = 0; i < 3; i++) { r = r * 0.5 + f * i; print(r, \" \"); }\n r = f * 2.0\n  + s;\n return r;\n}\n",
       5},
      {"class C { public: var v; Mix(k, w); }\n"
       "C::Mix(k, w) { v = v * k + w; return v; }\n"
       "main() {\n var c = new(C), i, t = \"\", u = 0.0;\n c->v = 0.5;\n"
       " for (i = 0; i < 300; i++) { u = u + c->Mix(0.75, i) * 0.125; t = stradd(t, tostring(i & 7)); }\n"
       " print(c->v * 1048576.0, \" \", u * 1024.0, \" \", sizeof(t), \" \");\n c->Mix(2.0, nil);\n return 0;\n}\n",
       2},
      // Float members written by name from a plain function at the end of a
      // chain, for objects of two classes whose members sit at other
      // indexes, while strings built move the objects; then an object that
      // is none.
      {"class A { public: var x, y; A(v); }\nclass B { public: var y, z, x; B(v); }\n"
       "A::A(v) { x = v; y = 1.5; }\nB::B(v) { x = v; y = 2.5; z = 0; }\n"
       "bump(o, k) { o->x = o->x * k + o->y; o->y -= k * 0.5; return o->x; }\n"
       "main() {\n var all = new(array, 2), i, s = 0.0, t = \"\";\n all[0] = new(A, 0.5); all[1] = new(B, 1);\n"
       " for (i = 0; i < 200; i++) { s = s + bump(all[i & 1], 1.0625) * 0.001; t = stradd(t, tostring(i & 7)); }\n"
       " print(s * 1024.0, \" \", all[0]->x, \" \", all[1]->y, \" \", sizeof(t), \" \");\n"
       " all[1] = 5;\n return bump(all[1], 2.0);\n}\n",
       5},
      // The functions of one number on floats and longs, then on a string.
      {"main() {\n var f = 0.75, n = 2, s = \"x\", r;\n"
       " r = sin(f) + cos(n) * tan(f) - atan(n) + exp(f) * log(n + 0.5) - log10(f) + floor(-f) + ceil(f * 3.0);\n"
       " print(r * 1048576.0, \" \", floor(n), \" \", ceil(-2.5), \" \", log(0.0), \" \", sqrt(-f), \" \", exp(100.0), \" \");\n"
       " r = exp(s);\n return r;\n}\n",
       5},
      // Two slots or a slot and a literal, one step whose checks the long and
      // float ways share: floats, longs and both mixed on either side, stored
      // and kept on, every relation (NaN too), a long on the left of a float;
      // then a string met on the right, and a bit operation of a float.
      {"main() {\n var f = 1.5, g = -0.25, n = 3, m = -7, q = sqrt(-1.0), s = \"x\", r, i, c = 0;\n"
       " for (i = 0; i < 3; i++) {\n  r = f * g; print(r, \" \"); r = f + n; print(r, \" \"); r = m - f; print(r, \" \");\n"
       "  r = n * m; print(r, \" \"); r = f * 2.5; print(r, \" \"); r = n - 0.5; print(r, \" \");\n"
       "  r = f - g + n; print(r, \" \"); r = n * f * g; print(r, \" \"); r = m + n * f; print(r, \" \");\n"
       "  if (f < g) c++; if (f <= n) c++; if (g > m) c++; if (f >= 1.5) c++; if (f == f) c++; if (g != n) c++;\n"
       "  if (q < f) c++; if (q >= f) c++; if (f > q) c++; if (n < f) c++; if (m <= g) c++; print(c, \" \");\n"
       "  r = n & m; print(r, \" \"); r = m ^ n; print(r, \" \");\n"
       "  f = f * g - 1.0; g = g + n; n = n * 2 + m; }\n"
       " r = f + s;\n return r;\n}\n",
       11},
      {"main() {\n var f = 1.5, n = 3, r;\n r = n * f + n;\n r = n & f;\n return r;\n}\n", 4},
      // Slots copied, literals and items stored into slots, items compared
      // before a branch and items stored from items, over longs, floats,
      // strings, nil and objects, while strings built move the arrays; then
      // an item past the end stored from.
      {"class P { public: var v; }\n"
       "main() {\n var a = new(array, 6), b = new(array, 6), s = \"abc\", t = \"\", i, j, x, y, n = 0;\n"
       " a[0] = 5; a[1] = -7; a[2] = 2147483647; a[3] = 2.5; a[4] = \"q\"; a[5] = new(P);\n"
       " for (i = 0; i < 400; i++) {\n  j = i % 6; x = a[j]; y = x; b[j] = a[5 - j]; t = stradd(t, tostring(i & 3));\n"
       "  if (j < 3 && a[j] < a[(j + 1) % 3]) n++;\n  if (j < 3 && a[j] == b[2 - j]) n += 2;\n"
       "  if (j < 3 && a[j] >= a[2]) n += 4;\n  if (j < 3 && a[j] != a[1]) n += 8; else n -= 1;\n"
       "  if (j < 2 && a[j] <= a[1]) n += 16;\n  if (j < 3 && a[j] > a[0]) n += 32;\n  x = 0; y = 2.5; x = \"w\";\n"
       "  y = s[j % 3]; x = y; n = n + (b[0] = a[0]);\n }\n"
       " print(n, \" \", sizeof(t), \" \", b[0], \" \", b[2], \" \", b[3], \" \", x, \" \", y, \" \", a[0] < a[3], \" \");\n"
       " if (a[3] < a[0]) print(\"f \");\n if (a[0] < a[3]) print(\"g \");\n b = \"xyz\";\n b[1] = a[0];\n print(b, \" \");\n"
       " b[1] = a[6];\n return 0;\n}\n",
       22},
      // An item stored from an item into a string; then an item of a string
      // stored into an array past its end.
      {"main() {\n var a = new(array, 2), s = \"hello\", i;\n a[0] = 104; a[1] = \"x\";\n"
       " for (i = 0; i < 2; i++) s[i] = a[0];\n print(s, \" \");\n a[1] = s[4];\n print(a[1], \" \");\n"
       " a[2] = s[1];\n return 0;\n}\n",
       8},
      {"main() {\n var a = new(array, 2), s = \"hello\";\n a[0] = 1; a[1] = \"x\";\n s[0] = a[1];\n return 0;\n}\n", 4},
      // Items compared where one is no number, and a slot copied into itself.
      {"main() {\n var a = new(array, 2), i = 3;\n a[0] = 1; a[1] = \"x\";\n i = i;\n if (a[0] == a[1]) i = 4;\n"
       " print(i, \" \");\n if (a[0] < a[1]) i = 5;\n return i;\n}\n",
       7},
      // Answers of calls stored into slots: of every type, from natives,
      // methods and nested calls, a call that spans lines; then a line whose
      // error follows such a store.
      {"class C { public: var v; Get(); }\nC::Get() { return v; }\n"
       "id(x) { return x; }\ntwo(a, b) { return a * b; }\n"
       "main() {\n var c = new(C), x, y, i, t = \"\";\n c->v = 2.5;\n"
       " for (i = 0; i < 300; i++) {\n  x = id(i); y = id(2.5); x = id(\"s\"); y = id(nil); x = id(c);\n"
       "  y = c->Get(); x = two(id(i), two(3,\n   i)); t = stradd(t, tostring(i & 3)); y = sizeof(t);\n }\n"
       " print(x, \" \", y, \" \");\n x = id(\"q\");\n y = x * 2;\n return 0;\n}\n",
       15},
      // Items stepped in place by one, by a slot and by a literal, at slot
      // and literal indexes, the new value used, longs that wrap, items of
      // strings and bytes, a float item and a float step, while strings built
      // move the arrays; then a string item stepped.
      {"main() {\n var h = new(array, 4), s = \"abcd\", y = new(bytes, 2), i, k, v = 3, x = 0, t = \"\";\n"
       " h[0] = 0; h[1] = 2147483646; h[2] = 0.5; h[3] = -5;\n"
       " for (i = 0; i < 300; i++) {\n  k = i & 3;\n  if (k != 2) h[k]++;\n  h[3]--;\n  h[k] += v;\n  h[0] -= 7;\n"
       "  x = x + ++h[1];\n  s[k]++;\n  y[i & 1] += 200;\n  h[3] += 0.25;\n  t = stradd(t, tostring(i & 7));\n }\n"
       " print(h[0], \" \", h[1], \" \", h[2], \" \", h[3], \" \", x, \" \", s, \" \", y[0], \" \", y[1], \" \", sizeof(t), \" \");\n"
       " h[1] = \"q\";\n h[1]++;\n return 0;\n}\n",
       18},
      // Items stepped at an index past the end, and by a string.
      {"main() {\n var h = new(array, 2), i;\n h[0] = 1; h[1] = 2;\n for (i = 0; i < 3; i++)\n  h[i] += 2;\n return 0;\n}\n", 5},
      {"main() {\n var h = new(array, 2), w = \"s\";\n h[0] = 1;\n h[0] += w;\n return 0;\n}\n", 4},
      // Functions that end with no value (NIL then RET, at the end and by a
      // bare return in the middle), their nil answers kept and used, while
      // strings built move the code; then a nil answer added to.
      {"put(a, i, v) {\n a[i] = v;\n}\n"
       "swap(a, i, j) {\n var t = a[i];\n a[i] = a[j];\n a[j] = t;\n}\n"
       "early(a, i) {\n if (i > 2) return;\n a[i] = i;\n}\n"
       "main() {\n var a = new(array, 8), i, s = 0, t = \"\", x = 1, y = 1;\n"
       " for (i = 0; i < 8; i++) put(a, i, 7 - i);\n"
       " for (i = 0; i < 3000; i++) {\n  swap(a, i & 7, (i * 5) & 7);\n  y = early(a, i & 3);\n"
       "  x = put(a, 1, a[1]);\n  t = stradd(t, tostring(i & 7));\n }\n"
       " for (i = 0; i < 8; i++) s = s * 10 + a[i];\n"
       " print(s, \" \", x, \" \", y, \" \", sizeof(t));\n return x + 1;\n}\n",
       24},
      // Calls inside loops; strings built, so collections move the code.
      {"add(a, b) { return a + b; }\n"
       "main() {\n var i, s = 0, t = \"\";\n"
       " for (i = 0; i < 3000; i++) { s = add(s, i); t = stradd(t, tostring(i & 7)); }\n"
       " print(s, \" \", sizeof(t));\n return s;\n}\n",
       0},
  };
  for (const Case& c : cases) {
    const char* script = c.script;
    const std::string path = WriteScript("script_run_steps_", script);
    const Outcome fused = RunScript(path, 0);
    const Outcome single = RunScript(path, kSingleInstructions);
    EXPECT_EQ(fused.ran, c.errorLine == 0 ? 1 : 0) << script << fused.text;
    EXPECT_EQ(fused.errorLine, c.errorLine) << script;
    if (c.errorLine) {
      EXPECT_NE(fused.errorCode, 0) << script;
    }
    EXPECT_EQ(fused.ran, single.ran) << script;
    EXPECT_EQ(fused.text, single.text) << script;
    EXPECT_EQ(fused.result, single.result) << script;
    EXPECT_EQ(fused.errorCode, single.errorCode) << script;
    EXPECT_EQ(fused.errorLine, single.errorLine) << script;
  }
  // The last script collected while it ran: the kinds were found again.
  const std::string path = WriteScript("script_run_steps_", cases[std::size(cases) - 1].script);
  const Outcome moved = RunScript(path, 0);
  EXPECT_EQ(moved.ran, 1) << moved.text;
  EXPECT_GT(moved.collections, 0u);
  EXPECT_TRUE(moved.codeMoved);
}

// Calls into byte code and returns into their callers take the step table's
// views without the general entry: a callee that collects before it returns
// (its caller's code moved), frames of several local counts, the stack filled
// at the same depth, and errors on the caller's line right after a return.
TEST(ScriptRunTest, CallsAndReturnsMatchTheGeneralEntry) {
  struct Case {
    const char* script;
    int32_t errorLine;  // 0: runs through
    bool collects;
  };
  const Case cases[] = {
      {"grow(n, t) {\n var i, u = t;\n for (i = 0; i < 40; i++) u = stradd(u, tostring(i & 3));\n"
       " if (n == 0) return sizeof(u);\n return grow(n - 1, \"\") + n;\n}\n"
       "none(n) { return n < 2 ? n : none(n - 1) + none(n - 2); }\n"
       "three(n) {\n var a = n, b = a * 2, c = b + 1;\n return n == 0 ? c : three(n - 1) + c;\n}\n"
       "main() {\n var s = grow(60, \"x\");\n print(s, \" \", none(12), \" \", three(20));\n return s;\n}\n",
       0, true},
      {"f(a) {\n var b = a;\n return b + 1;\n}\nmain() {\n var x = f(1);\n x = x - \"s\";\n return x;\n}\n", 7,
       false},
      {"f(a) {\n return a;\n}\nmain() {\n var x = 0;\n x = f(2) - \"s\";\n return x;\n}\n", 6, false},
      // Answers added and subtracted on the stack: longs that wrap, a float, then a string.
      {"f(a) {\n return a;\n}\ng(a) {\n return f(a) + f(2147483647) - f(-3);\n}\n"
       "main() {\n print(g(1), \" \", g(0.5), \" \");\n return g(\"s\");\n}\n",
       5, false},
      {"r(n) {\n var a, b, c = n;\n return r(c + 1);\n}\nmain() {\n return r(0);\n}\n", 3, false},
      {"r(n) {\n return r(n + 1);\n}\nmain() {\n return r(0);\n}\n", 2, false},
      {"r(n) {\n return 1 + r(n + 1);\n}\nmain() {\n return r(0);\n}\n", 2, false},
      // Script functions of two arguments loaded by slots and literals, called
      // straight from the step that would have asked a native for an answer
      // in place: longs and floats, a recursion, strings built so that the
      // code moves; then too few arguments, and a recursion past the stack.
      {"two(a, b) { return a * 10 + b; }\npair(a, b) { return a - b; }\n"
       "deep(n, k) {\n var m = n - 1;\n return n == 0 ? k : deep(m, k) + 1;\n}\n"
       "main() {\n var i, s = 0, t = \"\", f = 2.5;\n"
       " for (i = 0; i < 2000; i++) { s = s + two(i, 3) - pair(s, i) + two(f, i); t = stradd(t, tostring(i & 7)); }\n"
       " print(s, \" \", deep(50, 7), \" \", two(1, 2.5), \" \", pair(f, 1), \" \", sizeof(t));\n return s;\n}\n",
       0, true},
      {"three(a, b, c) { return a; }\nmain() {\n var x = 1;\n x = three(x, 2);\n return x;\n}\n", 4, false},
      // Three arguments (CALL after the pushes), one call site after another
      // meeting other functions, each site's callee changed by a global bound
      // anew, while strings built move the code; then a function ending with
      // no value that recurses past the stack.
      {"swap(a, i, j) {\n var t = a[i];\n a[i] = a[j];\n a[j] = t;\n}\n"
       "mix(a, i, j) {\n a[i] = a[i] + a[j];\n return a[i];\n}\n"
       "keep(a, i, j) { return i - j; }\n"
       "main() {\n var a = new(array, 8), i, s = 0, t = \"\", f;\n for (i = 0; i < 8; i++) a[i] = i;\n"
       " for (i = 0; i < 3000; i++) {\n  swap(a, i & 7, (i * 3) & 7);\n  swap(a, 1, 2);\n"
       "  s = s + mix(a, i & 7, 0) + keep(a, i, 1);\n  f = (i & 1) ? swap : mix;\n  f(a, 3, 4);\n"
       "  t = stradd(t, tostring(i & 7));\n }\n"
       " for (i = 0; i < 8; i++) s = s * 3 + a[i];\n print(s, \" \", sizeof(t));\n return s;\n}\n",
       0, true},
      {"r(a, n, k) {\n a[0] = n;\n r(a, n + 1, k);\n}\nmain() {\n var a = new(array, 1);\n r(a, 0, 0);\n return 1;\n}\n",
       2, false},
      {"r(n, k) {\n var m = n + 1;\n return r(m, k);\n}\nmain() {\n return r(0, 0);\n}\n", 3, false},
      // Three arguments all loaded straight (slots, literals), pushed with the
      // callee and entered in one step: script functions, one reached through
      // a global bound anew each pass, and a native, while strings built move
      // the code; then too many arguments, a native refusing a slot's long,
      // and a recursion past the stack.
      {"var g;\nadd3(a, b, c) { return a * 100 + b * 10 + c; }\nsub3(a, b, c) { return a - b - c; }\n"
       "main() {\n var i, k, s = 0, t = \"ab\", f = 1.5, u;\n for (i = 0; i < 3000; i++) {\n"
       "  g = (i & 1) ? add3 : sub3;\n  k = i & 1;\n  s = s + add3(i, 2, k) + g(s, i, 3) + sub3(k, f, 2);\n"
       "  u = strmid(t, k, 2);\n  t = stradd(t, tostring(i & 7));\n  s = s + sizeof(u);\n }\n"
       " print(s, \" \", u, \" \", add3(1, 2, f), \" \", sizeof(t));\n return s;\n}\n",
       0, true},
      {"two(a, b) {\n return a;\n}\nmain() {\n var x = 1;\n print(two(x, 2));\n x = two(x, 2, x);\n return x;\n}\n",
       7, false},
      {"main() {\n var x = 5, i = 0;\n print(strmid(\"abc\", i, 1));\n return strmid(x, i, 1);\n}\n", 4, false},
      // (With one local and two, so that the stack runs out at other places.)
      {"r(a, n, k) {\n var m = n + 1;\n return r(a, m, k);\n}\nmain() {\n return r(0, 0, 1);\n}\n", 3, false},
      {"r(a, n, k) {\n var m = n + 1, p;\n return r(a, m, k);\n}\nmain() {\n return r(0, 0, 1);\n}\n", 2, false},
      // Methods: a recursion, one calling another, a callee that collects,
      // members read after a return, a wrong count and a stack filled.
      {"class T { public: var n, s; T(k); Depth(k); Grow(k); Sum(); }\n"
       "T::T(k) { n = k; s = \"\"; }\n"
       "T::Depth(k) { if (k == 0) return n; return this->Depth(k - 1) + 1; }\n"
       "T::Grow(k) {\n var i;\n for (i = 0; i < k; i++) s = stradd(s, tostring(i & 7));\n return sizeof(s);\n}\n"
       "T::Sum() { return this->Depth(3) + this->Grow(30) + n; }\n"
       "main() {\n var t = new(T, 5), i, x = 0;\n for (i = 0; i < 200; i++) x = x + t->Sum();\n"
       " print(x, \" \", t->n, \" \", sizeof(t->s));\n return x;\n}\n",
       0, true},
      {"class T { public: var n; M(a); }\nT::M(a) {\n return a + n;\n}\n"
       "main() {\n var t = new(T);\n t->n = 1;\n print(t->M(2));\n return t->M(1, 2);\n}\n", 9, false},
      {"class T { public: var n; M(a); }\nT::M(a) {\n return this->M(a + 1);\n}\n"
       "main() {\n var t = new(T);\n return t->M(0);\n}\n", 3, false},
      // One call site and one member read by name meeting objects of several
      // classes in turn (other methods, other member places), then one that
      // lacks the method, one that lacks the member, a nil and a wrong count.
#define KINDS_OF_OBJECTS                                                                                   \
  "class A { public: var n; A(k); M(); }\nA::A(k) { n = k; }\nA::M() { return n + 1; }\n"                  \
  "class B : A { public: var m; B(k); M(); }\nB::B(k) { super(k); m = k * 10; }\nB::M() { return m; }\n"    \
  "class C { public: var w, n; C(); M(); N(a); }\nC::C() { w = 0; n = 7; }\nC::M() { return 100; }\n"       \
  "C::N(a) { return a; }\nclass D { public: var n; D(); }\nD::D() { n = 3; }\n"                            \
  "class E { public: var z; E(); M(); }\nE::E() { z = 1; }\nE::M() { return z; }\n"                        \
  "each(all, k) {\n var s = 0, i, o;\n for (i = 0; i < k; i++) {\n  o = all[i];\n"                         \
  "  s = s * 3 + o->M();\n  s = s + o->n;\n }\n return s;\n}\n"                                            \
  "main() {\n var all = new(array, 6), r = 0, i;\n"                                                       \
  " all[0] = new(A, 1); all[1] = new(B, 2); all[2] = new(C); all[3] = new(A, 4);\n"                       \
  " all[4] = new(D); all[5] = new(E);\n"                                                                  \
  " for (i = 0; i < 3; i++) print(each(all, 4), \" \");\n"
      {KINDS_OF_OBJECTS " r = all[2];\n print(r->N(5), \" \");\n return r->N();\n}\n", 32, false},
      {KINDS_OF_OBJECTS " return each(all, 5);\n}\n", 20, false},
      {KINDS_OF_OBJECTS " all[4] = all[0];\n return each(all, 6);\n}\n", 21, false},
      {KINDS_OF_OBJECTS " all[0] = nil;\n return each(all, 1);\n}\n", 20, false},
#undef KINDS_OF_OBJECTS
  };
  for (const Case& c : cases) {
    const std::string path = WriteScript("script_run_calls_", c.script);
    const Outcome fused = RunScript(path, 0);
    const Outcome single = RunScript(path, kSingleInstructions);
    EXPECT_EQ(fused.ran, c.errorLine == 0 ? 1 : 0) << c.script << fused.text;
    EXPECT_EQ(fused.errorLine, c.errorLine) << c.script;
    EXPECT_EQ(fused.ran, single.ran) << c.script;
    EXPECT_EQ(fused.text, single.text) << c.script;
    EXPECT_EQ(fused.result, single.result) << c.script;
    EXPECT_EQ(fused.errorCode, single.errorCode) << c.script;
    EXPECT_EQ(fused.errorLine, single.errorLine) << c.script;
    if (c.collects) {
      EXPECT_GT(fused.collections, 0u) << c.script;
      EXPECT_TRUE(fused.codeMoved) << c.script;
    }
  }
}

// A method's view, kept beside its member cache slot, may lose its place in
// the step table to other functions between two calls of the same site: the
// second call must still enter the method's own code.
TEST(ScriptRunTest, AMethodCalledAfterManyOtherFunctionsEntersItsOwnCode) {
  constexpr int kOthers = 2000;
  std::string text = "class T { public: var n; M(a); }\nT::M(a) { return a + n; }\n";
  for (int k = 0; k < kOthers; ++k) text += "f" + std::to_string(k) + "(x, y) { return x + " + std::to_string(k) + "; }\n";
  // Each group calls a hundred of them (a function's code has a limit);
  // they take as many arguments as the method with its object.
  for (int g = 0; g < kOthers / 100; ++g) {
    text += "g" + std::to_string(g) + "() {\n var s = 0;\n";
    for (int k = g * 100; k < g * 100 + 100; ++k) text += " s = s + f" + std::to_string(k) + "(0, 0);\n";
    text += " return s;\n}\n";
  }
  text += "call(t) { return t->M(1); }\nmain() {\n var t = new(T), s;\n t->n = 1;\n s = call(t);\n s = call(t);\n";
  for (int g = 0; g < kOthers / 100; ++g) text += " s = s + g" + std::to_string(g) + "();\n";
  text += " return s + call(t) * 10000000;\n}\n";
  const std::string path = WriteScript("script_run_evicted_", text.c_str());
  const Outcome fused = RunScript(path, 0);
  const Outcome single = RunScript(path, kSingleInstructions);
  constexpr int32_t kExpected = 2 + kOthers * (kOthers - 1) / 2 + 20000000;
  EXPECT_EQ(fused.ran, 1) << fused.text;
  EXPECT_EQ(fused.result, kExpected);
  EXPECT_EQ(single.result, kExpected);
}

// A call keeps its caller's view in the frame for the return; while the
// callee runs, other functions may take that view's place in the step table
// (no collection between), and the return must go on in the caller's code,
// not at the same place in the code of the function that took its place.
TEST(ScriptRunTest, AReturnAfterManyOtherFunctionsGoesOnInTheCallersCode) {
  constexpr int kOthers = 2000;
  std::string text;
  // Longer than the callers below, so that their return places lie inside.
  for (int k = 0; k < kOthers; ++k)
    text += "f" + std::to_string(k) + "(x) {\n var a = x + " + std::to_string(k) +
            ";\n a = a * 2;\n a = a - x;\n a = a - x;\n return a - " + std::to_string(k) + ";\n}\n";
  for (int g = 0; g < kOthers / 100; ++g) {
    text += "g" + std::to_string(g) + "() {\n var s = 0;\n";
    for (int k = g * 100; k < g * 100 + 100; ++k) text += " s = s + f" + std::to_string(k) + "(1);\n";
    text += " return s;\n}\n";
  }
  text += "h() {\n var s = 0;\n";
  for (int g = 0; g < kOthers / 100; ++g) text += " s = s + g" + std::to_string(g) + "();\n";
  text += " return s;\n}\n";
  text += "class T { public: var n; M(); }\nT::M() { var r = h(); return r * 3 + n; }\n";
  text += "c(t) { var r = h(); return r * 5 + t; }\n";
  text += "main() {\n var t = new(T);\n t->n = 7;\n return c(2) + t->M();\n}\n";
  const std::string path = WriteScript("script_run_caller_evicted_", text.c_str());
  const Outcome fused = RunScript(path, 0);
  const Outcome single = RunScript(path, kSingleInstructions);
  // Each f answers its k back: h sums 0 .. kOthers - 1.
  constexpr int32_t kSum = kOthers * (kOthers - 1) / 2;
  constexpr int32_t kExpected = kSum * 5 + 2 + kSum * 3 + 7;
  EXPECT_EQ(fused.ran, 1) << fused.text;
  EXPECT_EQ(fused.collections, 0u);
  EXPECT_EQ(fused.result, kExpected);
  EXPECT_EQ(single.result, kExpected);
}

// A long function calling more small functions in turn than the step table
// keeps views for: the small ones replace each other's views rather than the
// caller's, so the words read to make views stay below those of the same calls
// made from twelve short callers, whose views are replaced as the callees'
// are (replaced in turn, the long caller's view made them a fifth more).
TEST(ScriptRunTest, ALongCallerKeepsItsViewBesideTheFunctionsItCallsInTurn) {
  constexpr int kFunctions = 1200;
  constexpr int kGroups = 12;
  auto source = [](bool grouped) {
    std::string text;
    for (int k = 0; k < kFunctions; ++k)
      text += "f" + std::to_string(k) + "(x) { var y = x * 3; if (y > 100) y -= 7; return y; }\n";
    auto calls = [](int from, int to) {
      std::string lines;
      for (int k = from; k < to; ++k) lines += "  s = (s + f" + std::to_string(k) + "(r)) & 0xffff;\n";
      return lines;
    };
    for (int g = 0; grouped && g < kGroups; ++g)
      text += "g" + std::to_string(g) + "(s, r) {\n" + calls(g * kFunctions / kGroups, (g + 1) * kFunctions / kGroups) +
              " return s;\n}\n";
    text += "main() {\n var s = 0, r;\n for (r = 0; r < 40; r++) {\n";
    if (grouped)
      for (int g = 0; g < kGroups; ++g) text += "  s = g" + std::to_string(g) + "(s, r);\n";
    else
      text += calls(0, kFunctions);
    return text + " }\n return s;\n}\n";
  };
  const Outcome longCaller = RunScript(WriteScript("script_run_long_caller", source(false).c_str()), 0);
  const Outcome shortCallers = RunScript(WriteScript("script_run_short_callers", source(true).c_str()), 0);
  ASSERT_EQ(longCaller.ran, 1) << longCaller.text;
  ASSERT_EQ(shortCallers.ran, 1) << shortCallers.text;
  EXPECT_EQ(longCaller.result, shortCallers.result);
  EXPECT_EQ(longCaller.collections + shortCallers.collections, 0u);
  EXPECT_LE(longCaller.viewWords * 10, shortCallers.viewWords * 9)
      << longCaller.viewWords << " against " << shortCallers.viewWords;
}

// A script finalizer runs a nested loop inside a forced collection; the loop
// that collected goes on with the instruction it had fetched.
TEST(ScriptRunTest, ScriptFinalizersRunInsideForcedCollections) {
  const std::string path = WriteScript("script_run_finalizers_",
                                       "var finalized;\n"
                                       "class F { public: var v; F(x); finalize(); }\n"
                                       "F::F(x) { v = x; }\n"
                                       "F::finalize() { finalized = finalized + 1; }\n"
                                       "main() {\n var i, s = 0, f;\n finalized = 0;\n"
                                       " for (i = 0; i < 200; i++) { f = new(F, i); s = s + f->v * 3 - i; }\n"
                                       " return s;\n}\n");
  for (int32_t period : {0, 1, 2, 5, 13}) {
    const Outcome o = RunScript(path, period);
    EXPECT_EQ(o.ran, 1) << period << o.text;
    EXPECT_EQ(o.result, 39800) << period;
  }
}

// A finalizer that calls a function the main loop calls too: what it runs
// during a collection is remembered with addresses from before the move, and
// must not be what the main loop runs afterwards.
TEST(ScriptRunTest, FinalizersCallingSharedFunctionsDuringRealCollections) {
  const std::string path = WriteScript("script_run_shared_",
                                       "var total;\n"
                                       "add(a, b) { var c = a + b; return c; }\n"
                                       "class F { public: var v; F(x); finalize(); }\n"
                                       "F::F(x) { v = x; }\n"
                                       "F::finalize() { total = add(total, 1); }\n"
                                       "main() {\n var i, s = 0, f, t = \"\";\n total = 0;\n"
                                       " for (i = 0; i < 3000; i++) {\n"
                                       "  f = new(F, i); t = stradd(tostring(i), \"abcdefghijklmnop\");\n"
                                       "  s = add(s, f->v);\n }\n"
                                       " return s;\n}\n");
  const Outcome fused = RunScript(path, 0);
  const Outcome single = RunScript(path, kSingleInstructions);
  EXPECT_EQ(fused.ran, 1) << fused.text;
  EXPECT_EQ(fused.result, 3000 * 2999 / 2);
  EXPECT_GT(fused.collections, 0u);
  EXPECT_TRUE(fused.codeMoved);
  EXPECT_EQ(fused.result, single.result);
}

// A script that must fail: the line its error names and what it printed first.
struct ErrorLineCase {
  const char* script;
  int32_t line;
  const char* printed = "";
};

void ExpectErrorLines(const char* stem, std::initializer_list<ErrorLineCase> cases) {
  for (const ErrorLineCase& c : cases) {
    const std::string path = WriteScript(stem, c.script);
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
}

// A loop's test and step run after its body; an error there still names the
// line the source gives them, also where the body's last line held a call.
TEST(ScriptRunTest, ErrorsInLoopTestsAndStepsNameTheirLines) {
  ExpectErrorLines("script_run_lines_", {
      {"main() {\n var i = 0;\n while (i < 3 + (i == 2 ? \"x\" : 0)) {\n  i++;\n  print(i);\n }\n}\n", 3, "12"},
      {"main() {\n var i;\n for (i = 0;\n  i < 5;\n  i = i + (i == 2 ? \"x\" : 1))\n  print(i);\n}\n", 5, "012"},
      {"main() {\n var i;\n for (i = 0;\n  i < (i == 2 ? \"x\" : 5);\n  i++)\n  print(i);\n}\n", 4, "01"},
      {"main() {\n var i;\n for (i = 0; i < 5; i++) {\n  if (i == 3) continue;\n  print(i);\n }\n"
       " i = i + \"x\";\n}\n",
       7, "0124"},
      {"main() {\n var i = 0;\n do {\n  print(i);\n } while (i++ < (i == 2 ? \"x\" : 5));\n}\n", 5, "01"},
  });
}

// Reading past a try's last catch begins the next line; the statement there
// still names its own line, whether a catch ran or not.
TEST(ScriptRunTest, ErrorsAfterTryCatchNameTheirLines) {
  ExpectErrorLines("script_run_try_lines_", {
      {"main() {\n var a = 1;\n try { a = 2; } catch (1) { a = 3; }\n a = a + \"x\";\n}\n", 4},
      {"main() {\n var a = 1;\n try { a = 2; } catch (1) { a = 3; }\n"
       " try { throw(1); } catch (1) { a = 4; }\n a = a + \"x\";\n}\n",
       5},
      {"main() {\n var a = 1;\n try {\n  a = 2;\n }\n catch (1) {\n  a = 3;\n }\n"
       " catch (2) {\n  a = 5;\n }\n a = a + \"x\";\n}\n",
       12},
  });
}

// The line an error names is the last one the running code reached: a
// return goes on in the caller's line, a function's first line is set on
// entry, and a native's error names the line of its call.
TEST(ScriptRunTest, ErrorLinesAcrossCallsNativesAndCatches) {
  ExpectErrorLines("script_run_call_lines_", {
      {"f() {\n return 1;\n}\nmain() {\n var a;\n a = f() + \"x\";\n}\n", 6},
      {"f() {\n return 1;\n}\nmain() {\n var a = 0;\n a = f(); a = a + \"x\";\n}\n", 6},
      {"f() {\n return 1;\n}\nmain() {\n var a = 0;\n a = f();\n a = a + \"x\";\n}\n", 7},
      {"f(x) {\n return x + \"x\";\n}\nmain() {\n f(1);\n}\n", 2},
      {"f(x) { return x + \"x\"; }\nmain() {\n f(1);\n}\n", 1},
      {"main() {\n var a = 1;\n a = strmid(5, 0, 1);\n}\n", 3},
      {"main() {\n var s = \"ab\", n = 0;\n if (strcmp(s,\n   \"ab\") == 0)\n  n = n + \"x\";\n}\n", 5},
      {"main() {\n var s = \"ab\", n = 0;\n if (strcmp(s, \"ab\") == 0) n = n + \"x\";\n}\n", 3},
      {"main() {\n var a = 1;\n try {\n  throw(1);\n }\n catch (1) {\n  a = a + \"x\";\n }\n}\n", 7},
      {"f(i) {\n return i < 3;\n}\nmain() {\n var i = 0;\n while (f(i)) {\n  i++;\n }\n i = i + \"x\";\n}\n", 9},
      {"f(i) {\n return i;\n}\nmain() {\n var i;\n for (i = 0; i < 3; i++) {\n  if (f(i) == 2)\n   i = i + \"x\";\n }\n}\n", 8},
  });
}

// A native handler that gives class A a native M, hiding the script's own as
// a later registration does; the native M answers 2.
void NativeM(ScriptEngine*, ScriptValue** sp, int32_t argc) {
  (*sp)[argc] = ScriptValue{};
  (*sp)[argc].SetLong(2);
  *sp += argc;
}
void HideM(ScriptEngine* engine, ScriptValue** sp, int32_t argc) {
  ScriptValue* cls = FindScriptClass(engine, "A");
  EXPECT_EQ(RegisterScriptMethod(engine, "M", cls ? cls->GetClass() : nullptr, SE_METHOD_PUBLIC, NativeM), 1);
  (*sp)[argc] = ScriptValue{};
  *sp += argc;
}

// Lookups by name are kept across calls, native ones included; a method that
// a native call adds must still be found by a call site that found the old one.
TEST(ScriptRunTest, AMethodAddedDuringARunHidesTheOneFoundBefore) {
  const std::string path = WriteScript("script_run_hide_",
                                       "class A { public: M(); }\n"
                                       "A::M() { return 1; }\n"
                                       "main() {\n"
                                       "  var a = new(A), i, total = 0;\n"
                                       "  for (i = 0; i < 4; i++) { if (i == 2) hide(); total = total * 10 + a->M(); }\n"
                                       "  return total;\n"
                                       "}\n");
  test::CaptureConsole console;
  ScriptEngine engine;
  ASSERT_EQ(engine.Init(4096), 1);
  ASSERT_EQ(RegisterScriptFunction(&engine, "hide", HideM), 1);
  ASSERT_EQ(CompileScript(&engine, path.c_str(), 0), 1) << console.Text();
  ScriptValue values[1] = {};
  ASSERT_EQ(CallScriptFunction(&engine, 0, 1, values), 1) << console.Text();
  EXPECT_EQ(values[0].GetLong(), 1122);
  engine.Free();
}

// Binds strcmp anew, as a host may during a run: to the native M above after
// the first turn, to the script's own mine after the second.
void Rebind(ScriptEngine* engine, ScriptValue** sp, int32_t argc) {
  ScriptValue* name = FindScriptGlobal(engine, "strcmp");
  if ((*sp)[argc - 1].GetLong() == 0)
    name->SetHandler(NativeM);
  else
    *name = *FindScriptGlobal(engine, "mine");
  (*sp)[argc] = ScriptValue{};
  *sp += argc;
}

// A call of a native that is answered in place reads the name each time: a
// name bound anew calls what it now holds.
TEST(ScriptRunTest, ANameBoundAnewCallsWhatItHolds) {
  const std::string path = WriteScript("script_run_rebind_",
                                       "mine(a, b) { return 7; }\n"
                                       "main() {\n"
                                       "  var i, s = \"ab\", total = 0;\n"
                                       "  for (i = 0; i < 3; i++) {\n"
                                       "    total = total * 100 + strcmp(s, \"x\") + 50; if (strcmp(s, \"x\") < 0) total = total + 1;\n"
                                       "    if (strcmp(s, \"ab\") == 0) total = total + 1;\n"
                                       "    rebind(i);\n"
                                       "  }\n"
                                       "  return total;\n"
                                       "}\n");
  test::CaptureConsole console;
  ScriptEngine engine;
  ASSERT_EQ(engine.Init(4096), 1);
  ASSERT_EQ(RegisterScriptFunction(&engine, "rebind", Rebind), 1);
  ASSERT_EQ(CompileScript(&engine, path.c_str(), 0), 1) << console.Text();
  ScriptValue values[1] = {};
  ASSERT_EQ(CallScriptFunction(&engine, 0, 1, values), 1) << console.Text();
  // 'a' - 'x' + 50, below zero and equal text, then 2 + 50, then 7 + 50
  EXPECT_EQ(values[0].GetLong(), 295257);
  engine.Free();
}

// A native of two arguments with an in-place form, which a second native
// takes away or replaces during a run: 5 or 0 by the mode, from the handler
// and the form alike.
int32_t g_pickMode = 0;
int32_t PickAnswer() { return g_pickMode == 0 ? 5 : 0; }
void Pick(ScriptEngine*, ScriptValue** sp, int32_t argc) {
  (*sp)[argc] = ScriptValue{};
  (*sp)[argc].SetLong(PickAnswer());
  *sp += argc;
}
int64_t PickFive(const ScriptValue&, const ScriptValue&) { return 5; }
int64_t PickZero(const ScriptValue&, const ScriptValue&) { return 0; }
void Reform(ScriptEngine*, ScriptValue** sp, int32_t argc) {
  g_pickMode = (*sp)[0].GetLong();
  SetScriptInPlaceForm(Pick, g_pickMode == 0 ? PickFive : g_pickMode == 1 ? PickZero : nullptr);
  (*sp)[argc] = ScriptValue{};
  *sp += argc;
}

// A call answered in place takes the form the native has when it runs, also
// after a handler gave it another form or none.
TEST(ScriptRunTest, AFormChangedDuringARunIsTheOneCalled) {
  const std::string path = WriteScript("script_run_reform_",
                                       "main() {\n"
                                       "  var i, s = \"ab\", n = 0;\n"
                                       "  for (i = 0; i < 6; i++) {\n"
                                       "    if (pick(s, \"x\") == 0) n = n + 1;\n"
                                       "    n = n * 10 + pick(s, s);\n"
                                       "    if (i == 1) reform(1);\n"
                                       "    if (i == 3) reform(2);\n"
                                       "  }\n"
                                       "  return n;\n"
                                       "}\n");
  for (int32_t period : {0, kSingleInstructions}) {
    g_pickMode = 0;
    test::CaptureConsole console;
    ScriptEngine engine;
    ASSERT_EQ(engine.Init(4096), 1);
    ASSERT_EQ(RegisterScriptFunction(&engine, "pick", Pick), 1);
    ASSERT_EQ(RegisterScriptFunction(&engine, "reform", Reform), 1);
    SetScriptInPlaceForm(Pick, PickFive);
    ASSERT_EQ(CompileScript(&engine, path.c_str(), 0), 1) << console.Text();
    engine.state->interpreter.collectPeriod = period;
    ScriptValue values[1] = {};
    ASSERT_EQ(CallScriptFunction(&engine, 0, 1, values), 1) << console.Text();
    // Two turns of 5, then four of 0 that count (a form kept from the first
    // turn would answer 555555).
    EXPECT_EQ(values[0].GetLong(), 561110) << period;
    engine.Free();
  }
  SetScriptInPlaceForm(Pick, nullptr);
}

// After a collection a function may keep its offset with the same code, or
// another function may take the offset: the kinds a view answers must always
// be the ones its code and literals give, and its pointers the new ones.
TEST(ScriptRunTest, StepTableViewsAfterACollectionMatchTheirCode) {
  struct Literals {
    ScriptArrayBlock block;
    ScriptValue more[2];
  };
  auto kindsOf = [](const ScriptCodeView* view) {
    std::vector<uint8_t> kinds;
    for (const int16_t* p = view->code; p < view->end; ++p)
      kinds.push_back(*reinterpret_cast<const uint8_t*>(view->kindBias + (reinterpret_cast<uintptr_t>(p) >> 1)));
    return kinds;
  };
  struct Case {
    std::vector<int16_t> code;
    ScriptValue literal;  // literal 1
  };
  const ScriptValue five{SV_LONG, 5, 0, 0};
  const ScriptValue zero{SV_LONG, 0, 0, 0};
  const ScriptValue text{SV_STRING, 64, 0, 0};
  const std::vector<int16_t> load = {OP_TSTA, 0, 0, OP_LREF, 1, OP_RET};
  const std::vector<int16_t> far = {OP_TSTA, 0, 0, OP_LREF, 2, OP_RET};
  const std::vector<int16_t> pushed = {OP_TSTA, 0, 1, OP_PNIL, OP_LREF, 1, OP_RET};
  const Case cases[] = {
      {load, five}, {load, five},  // kept as it was
      {far, five},                 // other code at the offset
      {far, five},   {load, zero}, {load, text}, {load, text},
      {pushed, five}, {pushed, zero}, {load, five},
  };
  auto table = std::make_unique<ScriptStepTable>();
  Literals literals{};
  literals.block.count = 3;
  uint64_t collections = 0;
  bool sawKinds = false;
  for (const Case& c : cases) {
    // The code copied anew each time, as a collection would move it.
    const std::vector<int16_t> code = c.code;
    literals.block.items[1] = c.literal;
    literals.more[0] = five;
    const int32_t words = int32_t(code.size());
    const ScriptCodeView* view = table->Store(4096, ++collections, code.data(), words, &literals.block, 3);
    ASSERT_NE(view, nullptr);
    std::vector<uint8_t> fresh;
    FindScriptSteps(code.data(), words, literals.block.items, 3, fresh);
    fresh.resize(code.size());
    EXPECT_EQ(kindsOf(view), fresh) << collections;
    EXPECT_EQ(view->code, code.data());
    EXPECT_EQ(view->end, code.data() + words);
    EXPECT_EQ(view->entryLocals, code[2]);
    EXPECT_EQ(table->Find(4096, collections), view);
    for (uint8_t k : fresh) sawKinds = sawKinds || k != 0;
  }
  EXPECT_TRUE(sawKinds);  // the cases reach kinds that are not none
}

// Members read and written by name keep one cache slot per class and name:
// the same site must find each class's own index, and raise for a missing
// member, a non-public one, a nil or a long where it did before, also after
// answers came from the cache and while collections move classes and objects.
const char* const kMembers = R"(
class A { public: var value, other; Swap(o); }
class B { public: var pad, extra, value; Swap(o); }
A::Swap(o) { var t = o->value; o->value = value; value = t; return o->value; }
B::Swap(o) { var t = o->value; o->value = value; value = t; return value; }
main() {
  var list = new(array, 6), i, o;
  for (i = 0; i < 6; i++) {
    if (i % 2) { o = new(B); o->pad = 0; o->extra = 1; } else { o = new(A); o->other = 9; }
    o->value = i;
    list[i] = o;
  }
  for (i = 0; i < 6; i++) { print(list[i]->value); list[i]->value = list[i]->value + 1; }
  println("");
  for (i = 1; i < 6; i++) print(list[i - 1]->Swap(list[i]));
  println("");
  for (i = 0; i < 6; i++) print(list[i]->value);
  println("");
  return list[0]->other * 100 + list[1]->extra * 10 + list[1]->pad;
}
)";

TEST(ScriptRunTest, MembersByNameFollowEachObjectsClass) {
  const std::string path = WriteScript("script_run_members_", kMembers);
  const Outcome plain = RunScript(path, 0);
  ASSERT_EQ(plain.ran, 1) << plain.text;
  EXPECT_EQ(plain.text, "012345\n13151\n234561\n");
  EXPECT_EQ(plain.result, 910);
  for (int32_t period : {1, 2, 7, 31}) {
    const Outcome forced = RunScript(path, period);
    EXPECT_EQ(forced.ran, 1) << period << forced.text;
    EXPECT_EQ(forced.text, plain.text) << period;
    EXPECT_EQ(forced.result, plain.result) << period;
    EXPECT_GT(forced.collections, plain.collections) << period;
  }

  struct Case {
    const char* call;  // what main runs after the site has read an A's value
    int32_t code;
    int32_t line;
  };
  const Case cases[] = {
      {"get(new(C))", SCRIPT_ERR_NO_MEMBER, 5},   // a class without it, read outside a method
      {"get(nil)", SCRIPT_ERR_INCOMPATIBLE, 5},   // no object
      {"get(7)", SCRIPT_ERR_INCOMPATIBLE, 5},
      {"get(new(P))", SCRIPT_ERR_NOT_PUBLIC, 5},  // there, but not for this caller
      {"set(new(C))", SCRIPT_ERR_NO_MEMBER, 6},   // written
      {"set(nil)", SCRIPT_ERR_INCOMPATIBLE, 6},
      {"a->Peek(new(C))", SCRIPT_ERR_NO_MEMBER, 7},  // read inside a method
      {"a->Peek(nil)", SCRIPT_ERR_INCOMPATIBLE, 7},
      {"a->Put(new(C))", SCRIPT_ERR_NO_MEMBER, 8},   // written inside a method
  };
  for (const Case& c : cases) {
    const std::string script = std::string(
                                   "class A { public: var value; Peek(o); Put(o); }\n"
                                   "class C { public: var other; }\n"
                                   "class P { var value; }\n"
                                   "zero() { return 0; }\n"
                                   "get(o) { return o->value; }\n"
                                   "set(o) { o->value = 3; }\n"
                                   "A::Peek(o) { return o->value; }\n"
                                   "A::Put(o) { o->value = 4; }\n"
                                   "main() {\n"
                                   "  var a = new(A);\n"
                                   "  a->value = 1; set(a); a->Put(a); print(get(a)); print(a->Peek(a));\n"
                                   "  ") +
                               c.call + ";\n}\n";
    const std::string file = WriteScript("script_run_member_errors_", script.c_str());
    test::CaptureConsole console;
    ScriptEngine engine;
    ASSERT_TRUE(engine.Init(4096));
    ASSERT_TRUE(CompileScript(&engine, file.c_str(), 0)) << c.call << console.Text();
    ScriptValue values[1] = {};
    EXPECT_EQ(CallScriptFunction(&engine, 0, 1, values), 0) << c.call;
    EXPECT_EQ(engine.errorCode, c.code) << c.call;
    EXPECT_EQ(engine.errorLine, c.line) << c.call;
    EXPECT_EQ(console.Text().substr(0, 2), "44") << c.call;  // the cached reads before
    engine.Free();
  }
}


// Only the first member sites of a function get a remembered slot of their
// own; the sites after them must look their member up every time.
TEST(ScriptRunTest, MemberSitesBeyondTheRememberedOnesReadTheirOwnMember) {
  std::string script = "class P { public: var x, y; }\nmain() {\n var p = new(P), t = 0;\n p->x = 1; p->y = 2;\n";
  for (int i = 0; i < 400; ++i) script += " t = p->x;\n";
  script += " return p->x * 10 + p->y;\n}\n";
  const std::string path = WriteScript("script_run_many_sites_", script.c_str());
  test::CaptureConsole console;
  ScriptEngine engine;
  ASSERT_TRUE(engine.Init(4096));
  ASSERT_TRUE(CompileScript(&engine, path.c_str(), 0)) << console.Text();
  for (int run = 0; run < 2; ++run) {
    ScriptValue values[1] = {};
    ASSERT_EQ(CallScriptFunction(&engine, 0, 1, values), 1) << console.Text();
    EXPECT_EQ(values[0].GetLong(), 12) << "run " << run;
  }
  engine.Free();
}

// Constructors run in run loops nested on the machine stack; a value stack far
// larger than the thread's stack allows must end a runaway recursion as a
// stack overflow, not a crash, while a bounded one still runs.
class ScriptOnThread : public Thread {
 public:
  ScriptOnThread(std::string path, int32_t cells) : path_(std::move(path)), cells_(cells) {}
  ~ScriptOnThread() override { End(); }
  int32_t Main() override {
    ScriptEngine engine;
    if (!engine.Init(cells_)) return 0;
    if (CompileScript(&engine, path_.c_str(), 0)) {
      ScriptValue values[1] = {};
      ran = CallScriptFunction(&engine, 0, 1, values);
      result = values[0].GetLong();
      errorCode = engine.errorCode;
    }
    engine.Free();
    return 1;
  }
  int32_t ran = -1, result = 0, errorCode = 0;

 private:
  std::string path_;
  int32_t cells_;
};

TEST(ScriptRunTest, ConstructorRecursionEndsAsAStackOverflowOnASmallThreadStack) {
  struct Case {
    const char* script;
    int32_t stackBytes;
    int32_t ran, result, errorCode;
  };
  const Case cases[] = {
      {"class R { public: R(); }\nR::R() { new(R); }\nmain() { new(R); return 1; }\n", Thread::kStackBytes, 0,
       0, SCRIPT_ERR_STACK},
      {"class R { public: var n; R(k); }\nR::R(k) { n = k; if (k > 0) new(R, k - 1); }\n"
       "main() { return new(R, 12)->n; }\n",
       16 * 1024 * 1024, 1, 12, 0},
  };
  test::CaptureConsole console;
  for (const Case& c : cases) {
    ScriptOnThread thread(WriteScript("script_run_nested_", c.script), 1 << 20);
    thread.SetStackBytes(c.stackBytes);
    ASSERT_EQ(thread.Start(true, 0), 1);
    thread.Wait();
    EXPECT_EQ(thread.ran, c.ran) << c.script;
    EXPECT_EQ(thread.result, c.result) << c.script;
    EXPECT_EQ(thread.errorCode, c.errorCode) << c.script;
  }
}

}  // namespace script_run_test
}  // namespace
}  // namespace vorlan
