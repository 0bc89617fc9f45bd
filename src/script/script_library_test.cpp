/*
 * Runs the built-in script library through real byte code and compares the answers with fixed
 * values, small models written here, Python's struct module and a C program built with gcc. Each
 * library call goes through Lib, which assembles a one-off function around the call, installs it
 * in the fixture's engine and hands back its result. Script errors are then read from the engine's
 * errorCode and errorMessage. The file class tests add a temporary program folder, so that names
 * and files end up in a place the test owns. Tests that depend on python3 or gcc are skipped when
 * the tool does not run.
 */
#include "script/script_library.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/os/startup.h"
#include "script/script_arithmetic.h"
#include "script/script_assembler_test_support.h"
#include "script/script_errors.h"
#include "script/script_file_class.h"
#include "script/script_test_fixture.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace script_library_test {

using test::Assembler;

// An argument: a value, or a text that becomes a string literal.
struct Arg {
  Arg(int32_t v) { value.SetLong(v); }
  // Floats narrow to single precision here, so 0.1 reaches the script as 0.1f.
  // PackingAgreesWithPythonStruct depends on this.
  Arg(double v) { value.SetFloat(float(v)); }
  Arg(const char* t) : text(t), isText(true) {}
  Arg(const std::string& t) : text(t), isText(true) {}
  Arg(const ScriptValue& v) : value(v) {}
  ScriptValue value{};
  std::string text;
  bool isText = false;
};

// Fixture whose helpers turn C++ values into script calls and back. Pass ok when a call is
// expected to raise; without it, Lib itself fails the test on an error.
class ScriptLibraryTest : public test::ScriptEngineTest {
 protected:
  // Calls a global (or, with a method name, a method on args[0]) from byte code.
  ScriptValue Lib(const char* name, std::vector<Arg> args, int32_t* ok = nullptr, const char* method = nullptr) {
    // The stack is built as a result cell, the function, then a nil cell and a value for each
    // argument. A method call has no function entry: the object goes in straight after the first
    // cell and a further nil follows it for `this`.
    Assembler as;
    int32_t fn = method ? 0 : as.GlobalLiteral(&engine, name);
    std::vector<int32_t> lits;
    // Literals are made before any instruction is emitted, and their indexes are kept in argument
    // order for the LREF operations below.
    for (const Arg& a : args) lits.push_back(a.isText ? as.StringLiteral(a.text) : as.Literal(a.value));
    as.Op(OP_TSTA, {0, 0});
    as.Op(OP_PNIL);
    if (!method) as.Op(OP_REF, {fn});
    for (size_t i = 0; i < lits.size(); ++i) {
      // For a method the first argument skips this cell, because the nil pushed before the loop
      // already serves the object.
      if (i > 0 || !method) as.Op(OP_PNIL);
      as.Op(OP_LREF, {lits[i]});
      if (method && i == 0) as.Op(OP_PNIL);  // the cell for `this`
    }
    if (method)
      as.Op(OP_CALLM, {int32_t(args.size()), InternScriptName(method)});
    else
      as.Op(OP_CALL, {int32_t(args.size())});
    as.Op(OP_RET);
    // A new name for each call keeps one test's functions from replacing each other: lib0, lib1
    // and so on.
    std::string fname = "lib" + std::to_string(counter_++);
    as.Install(&engine, fname.c_str());
    ScriptValue values[1] = {};
    int32_t result = CallScriptFunction(&engine, InternScriptName(fname.c_str()), 1, values);
    // With ok given, a failed call is not a test failure. The caller looks at ok or at the
    // engine's error fields instead.
    if (ok)
      *ok = result;
    else
      EXPECT_EQ(result, 1) << name << ": " << engine.errorMessage;
    return values[0];
  }
  std::string Text(const ScriptValue& v) {
    EXPECT_EQ(v.type, SV_STRING);
    // Built from pointer and length, so a zero byte inside the text is kept. A value of another
    // type has already been reported above and gives an empty text, which lets the test go on.
    return v.type == SV_STRING ? std::string(v.GetString(), size_t(v.GetLength())) : std::string();
  }
  // Makes a buffer, places it in an engine variable and returns that variable's value. A test that
  // needs two buffers at once must use two slots, since a second call on the same slot replaces
  // the first value.
  ScriptValue Bytes(std::vector<uint8_t> data, int slot) {
    ScriptValue* v = GetScriptVariable(&engine, slot);
    v->SetBytes(NewScriptBytes(&engine, int32_t(data.size())));
    v->CopyToBytes(data.data(), int32_t(data.size()));
    return *v;
  }
  int counter_ = 0;
};

TEST_F(ScriptLibraryTest, RegisteredInOrder) {
  const char* names[] = {"time", "print", "println", "tostring", "gc", "new", "sizeof", "typeof", "getclass",
                         "getparent", "instanceof", "strins", "strmid", "stradd", "strset", "strstr", "strchr",
                         "strcmp", "memins", "memset", "memmid", "memadd", "memmem", "abs", "evaluate", "isdigit",
                         "isalpha", "isalnum", "isspace", "ispunct", "mem2word", "mem2uword", "mem2long", "mem2iee",
                         "mem2liee", "word2mem", "uword2mem", "long2mem", "iee2mem", "liee2mem"};
  // Checks presence and type for each name. The ASSERT stops the test before a missing global's
  // null pointer is read.
  for (const char* n : names) {
    ScriptValue* v = FindScriptGlobal(&engine, n);
    ASSERT_NE(v, nullptr) << n;
    EXPECT_EQ(v->type, SV_CODE) << n;
  }
  for (const char* c : {"bytes", "string", "array", "file"}) EXPECT_NE(FindScriptClass(&engine, c), nullptr) << c;
}

// strcmp answers the first differing byte's difference (bytes unsigned), or
// the longer text's next byte: differences and ends on each side of the
// eight- and sixteen-byte steps the comparison takes.
TEST_F(ScriptLibraryTest, StrcmpFindsTheFirstDifferenceAtAnyPosition) {
  const std::string base = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  for (size_t at : {0, 1, 7, 8, 9, 15, 16, 17, 23, 24, 31, 32, 33, 39}) {
    std::string changed = base;
    // 0xC8 is above 127, so a comparison of signed bytes would give the wrong sign. At position 0
    // the answer must be 97 - 200 = -103, and 103 with the texts swapped.
    changed[at] = '\xC8';
    EXPECT_EQ(Lib("strcmp", {base.c_str(), changed.c_str()}).GetLong(), int32_t(uint8_t(base[at])) - 0xC8) << at;
    EXPECT_EQ(Lib("strcmp", {changed.c_str(), base.c_str()}).GetLong(), 0xC8 - int32_t(uint8_t(base[at]))) << at;
    // The cut text is a prefix of base, so the answer is the byte that follows in the longer text:
    // 'a', or 97, when the cut is empty, and -97 the other way round.
    const std::string cut = base.substr(0, at);
    EXPECT_EQ(Lib("strcmp", {base.c_str(), cut.c_str()}).GetLong(), int32_t(base[at])) << at;
    EXPECT_EQ(Lib("strcmp", {cut.c_str(), base.c_str()}).GetLong(), -int32_t(base[at])) << at;
  }
  EXPECT_EQ(Lib("strcmp", {base.c_str(), base.c_str()}).GetLong(), 0);
  // Texts of every length up to two steps, a difference at every position:
  // the short tails are read as overlapping words.
  for (size_t length = 1; length <= 34; ++length) {
    const std::string text = base.substr(0, length);
    for (size_t at = 0; at < length; ++at) {
      std::string changed = text;
      changed[at] = '\x01';
      // The replacement byte 1 is lower than every character in base, so the expected difference
      // is positive: 'a' against 1 gives 96.
      EXPECT_EQ(Lib("strcmp", {text.c_str(), changed.c_str()}).GetLong(), int32_t(text[at]) - 1) << length << " " << at;
    }
    EXPECT_EQ(Lib("strcmp", {text.c_str(), text.c_str()}).GetLong(), 0) << length;
  }
}

TEST_F(ScriptLibraryTest, StringFunctions) {
  // The third argument is added to the start to give an inclusive end, so 1 and 2 select positions
  // 1 to 3, which is three characters.
  EXPECT_EQ(Text(Lib("strmid", {"abcdef", 1, 2})), "bcd");
  EXPECT_EQ(Lib("strmid", {"abc", 5, 1}).type, SV_NIL);
  EXPECT_EQ(Text(Lib("strmid", {"abc", 1, 10})), "bc");
  EXPECT_EQ(Text(Lib("strmid", {"abc", -5, 1})), "a");  // the end clamps to 0 as well
  // The end is 2 - 3 = -1, which clamps to 0 and still lies before the start, so the answer is
  // nil.
  EXPECT_EQ(Lib("strmid", {"abc", 2, -3}).type, SV_NIL);
  // The sum of start and count does not fit in 32 bits. The start is past the text, so the answer
  // must be nil however large the sum is.
  EXPECT_EQ(Lib("strmid", {"abc", INT32_MAX, INT32_MAX}).type, SV_NIL);
  EXPECT_LT(Lib("strcmp", {"abc", "abd"}).GetLong(), 0);
  EXPECT_EQ(Lib("strcmp", {"abcd", "abc"}).GetLong(), 100);
  EXPECT_EQ(Lib("strcmp", {"", ""}).GetLong(), 0);
  EXPECT_LT(Lib("strcmp", {"", "a"}).GetLong(), 0);
  EXPECT_EQ(Lib("strstr", {"hello", "lo"}).GetLong(), 3);
  EXPECT_EQ(Lib("strstr", {"hello", "lo", 4}).GetLong(), -1);
  EXPECT_EQ(Lib("strstr", {"ab", "abc"}).GetLong(), -1);
  EXPECT_EQ(Lib("strstr", {"hello", "l", -7}).GetLong(), 2);
  // Characters compare as signed bytes: 0xC8 is found as -56 and not as 200.
  EXPECT_EQ(Lib("strchr", {"\xC8x", 200}).GetLong(), -1);
  EXPECT_EQ(Lib("strchr", {"\xC8x", -56}).GetLong(), 0);
  EXPECT_EQ(Text(Lib("stradd", {"ab", "", "cd"})), "abcd");
  EXPECT_EQ(Text(Lib("stradd", {})), "");
  // strins overwrites and keeps the length of the first text: from position 4 only X and Y fit
  // into six characters. A negative position counts as 0, as the next check shows.
  EXPECT_EQ(Text(Lib("strins", {"abcdef", "XYZ", 4})), "abcdXY");
  EXPECT_EQ(Text(Lib("strins", {"abc", "XYZ", -2})), "XYZ");
  // The run covers positions -1, 0 and 1. The part before the text is dropped without moving the
  // run, so two characters change, not three.
  EXPECT_EQ(Text(Lib("strset", {"abcdef", 'z', -1, 3})), "zzcdef");
  EXPECT_EQ(Text(Lib("strset", {"abc", 'z', 2, 100})), "abz");
  int32_t ok = 1;
  Lib("strmid", {"abc", 1}, &ok);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_TOO_FEW_ARGS);
  Lib("stradd", {"a", 1}, &ok);
  EXPECT_STREQ(engine.errorMessage, "Incompatible values... INTEGER / STRING ...");
}

// strmid, memmid and strchr against a model: every length of text and result
// around the word sizes the copies take, positions before, inside and past
// the text, with longs (read straight from the stack) and with floats (the
// checked way), and results too long for the inline block.
TEST_F(ScriptLibraryTest, MidAndStrchrAgreeWithAModel) {
  const std::string base = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGH";
  // The expected rule in 64-bit arithmetic: the end is start + count and inclusive, and both ends
  // are clamped. For an 8-character text, start -2 and count 3 give end 1 and start 0, hence "01".
  // False stands for a nil answer, which an empty text gives for any start.
  auto model = [](const std::string& text, int64_t start, int64_t count, std::string* out) {
    int64_t end = start + count;
    const int64_t length = int64_t(text.size());
    if (start < 0) start = 0;
    if (end < 0) end = 0;
    if (end >= length) end = length - 1;
    if (start >= length || end < start) return false;
    *out = text.substr(size_t(start), size_t(end - start + 1));
    return true;
  };
  for (const size_t length : {0, 1, 3, 4, 7, 8, 15, 16, 17, 44}) {
    const std::string text = base.substr(0, length);
    const int n = int(length);
    for (const int start : {-2, -1, 0, 1, n / 2, n - 1, n, n + 1}) {
      for (const int count : {-1, 0, 1, 3, 4, 7, 8, 15, 16, 17, 50}) {
        std::string expected;
        const bool some = model(text, start, count, &expected);
        const std::string where = std::to_string(length) + " " + std::to_string(start) + " " + std::to_string(count);
        // Both forms pass the same numbers. Only their type differs, which is what selects between
        // the two ways of reading the arguments.
        for (const bool floats : {false, true}) {
          const ScriptValue r = floats ? Lib("strmid", {text, double(start), double(count)})
                                       : Lib("strmid", {text, start, count});
          if (!some) {
            EXPECT_EQ(r.type, SV_NIL) << where;
            continue;
          }
          EXPECT_EQ(Text(r), expected) << where << (floats ? " floats" : "");
        }
        // memmid shares the model with strmid, so the same text is passed again as raw bytes and
        // the result is compared byte for byte.
        const ScriptValue bytes = Bytes(std::vector<uint8_t>(text.begin(), text.end()), 1);
        const ScriptValue r = Lib("memmid", {bytes, start, count});
        if (!some) {
          EXPECT_EQ(r.type, SV_NIL) << where;
        } else {
          ASSERT_EQ(r.type, SV_BYTES) << where;
          EXPECT_EQ(std::string(reinterpret_cast<char*>(r.GetBytes()), size_t(r.GetLength())), expected) << where;
        }
      }
      // In base these stand at 0, 7, 15, 43 and 35. '0', '7', 'f' and 'H' are thus the last
      // character of the texts of length 1, 8, 16 and 44, where a search that stops early would
      // miss them.
      for (const char ch : {'0', '7', 'f', 'H', 'z'}) {
        // A negative start searches from 0, and a start at or past the end finds nothing, even in
        // an empty text.
        const size_t from = start < 0 ? 0 : size_t(start);
        const size_t at = from >= text.size() ? std::string::npos : text.find(ch, from);
        const int32_t expected = at == std::string::npos ? -1 : int32_t(at);
        EXPECT_EQ(Lib("strchr", {text, int32_t(ch), start}).GetLong(), expected) << length << " " << start << ch;
        EXPECT_EQ(Lib("strchr", {text, double(ch), double(start)}).GetLong(), expected) << length << " " << start << ch;
      }
    }
  }
  // The checked ways raise as before.
  int32_t ok = 1;
  Lib("strmid", {"abc", "b", 1}, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_INCOMPATIBLE);
  Lib("strcmp", {"abc", 1}, &ok);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_INCOMPATIBLE);
  Lib("strcmp", {"abc"}, &ok);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_TOO_FEW_ARGS);
  Lib("sizeof", {"abc", "d"}, &ok);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_TOO_MANY_ARGS);
  Lib("strchr", {1, 2}, &ok);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_INCOMPATIBLE);
}

TEST_F(ScriptLibraryTest, ToStringFormats) {
  // Each row gives the arguments and the exact text expected. Rows such as "s" for a long, "d%n",
  // "999d" and ".101d" show formats that do not apply: the value then appears in its plain form.
  struct Case {
    std::vector<Arg> args;
    const char* text;
  } cases[] = {
      {{3.5}, "3.500000"},         {{42, "05d"}, "00042"},       {{2.5, ".2f"}, "2.50"},
      {{255, "x"}, "ff"},          {{"ab", "5s"}, "   ab"},       {{1, "s"}, "1"},
      {{1, "n"}, "1"},             {{1, "d%n"}, "1"},             {{2.0, "Lf"}, "2.000000"},
      {{7, "999d"}, "7"},          {{7, ".101d"}, "7"},           {{7, "-+5d"}, "+7   "},
      {{1.5, "e"}, "1.500000e+00"}, {{ScriptValue{}}, "nil"},     {{1.25, "d"}, "1.250000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(Lib("tostring", c.args)), c.text) << c.text;
  ScriptValue v{};
  v.SetVector(1, 2, 3);
  // A vector ignores the format and prints its three components as floats.
  EXPECT_EQ(Text(Lib("tostring", {v, "d"})), "[1.000000,2.000000,3.000000]");
  std::string wide(300, 'w');
  // A width is a minimum: 300 characters under "100s" stay 300, so a long text is not cut to the
  // width.
  EXPECT_EQ(Text(Lib("tostring", {wide, "100s"})).size(), 300u);
  int32_t ok = 1;
  Lib("tostring", {}, &ok);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_TOO_FEW_ARGS);
  Lib("tostring", {1, 2, 3}, &ok);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_TOO_MANY_ARGS);
}

TEST_F(ScriptLibraryTest, ConstructorsAndReflection) {
  ScriptValue arrayClass = *FindScriptClass(&engine, "array");
  // One size per dimension: an outer array of 2 whose items are arrays of 3, with the innermost
  // cells left nil.
  ScriptValue made = Lib("new", {arrayClass, 2, 3});
  ASSERT_EQ(made.type, SV_ARRAY);
  ASSERT_EQ(made.GetLength(), 2);
  for (int i = 0; i < 2; ++i) {
    ScriptValue* inner = made.GetItem(i);
    ASSERT_EQ(inner->type, SV_ARRAY);
    EXPECT_EQ(inner->GetLength(), 3);
    EXPECT_EQ(inner->GetItem(2)->type, SV_NIL);
  }
  EXPECT_EQ(Lib("new", {arrayClass, 2, 2, 2}).GetItem(1)->GetItem(1)->GetLength(), 2);
  ScriptValue bytesClass = *FindScriptClass(&engine, "bytes");
  EXPECT_EQ(Lib("new", {bytesClass, 5}).GetLength(), 5);
  // A fractional size is cut to a whole number, 4.9 to 4.
  EXPECT_EQ(Lib("new", {*FindScriptClass(&engine, "string"), 4.9}).GetLength(), 4);
  int32_t ok = 1;
  Lib("new", {bytesClass, -1}, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_RANGE);
  // 70000 * 70000 is 4.9 billion cells, more than 32 bits can count. The request must end in a
  // memory error and not in a small wrapped allocation.
  Lib("new", {arrayClass, 70000, 70000}, &ok);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_MEMORY);
  Lib("new", {arrayClass}, &ok);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_TOO_FEW_ARGS);
  Lib("new", {5}, &ok);
  EXPECT_STREQ(engine.errorMessage, "Incompatible values... INTEGER / CLASS ...");

  EXPECT_EQ(Lib("sizeof", {"abcd"}).GetLong(), 4);
  EXPECT_EQ(Lib("sizeof", {5}).type, SV_NIL);
  EXPECT_EQ(Lib("typeof", {2.0}).GetLong(), SV_FLOAT);
  ScriptValue file = Lib("new", {*FindScriptClass(&engine, "file")});
  ASSERT_EQ(file.type, SV_OBJECT);
  // Two class values are the same class when their w1 words are equal, so that word is compared.
  EXPECT_EQ(Lib("getclass", {file}).w1, FindScriptClass(&engine, "file")->w1);
  EXPECT_EQ(Lib("getparent", {*FindScriptClass(&engine, "file")}).type, SV_NIL);
  EXPECT_EQ(Lib("instanceof", {file, *FindScriptClass(&engine, "file")}).GetLong(), 1);
  EXPECT_EQ(Lib("instanceof", {file, arrayClass}).GetLong(), 0);
  EXPECT_EQ(Lib("instanceof", {3, arrayClass}).GetLong(), 0);
  EXPECT_EQ(Lib("abs", {-5}).GetLong(), 5);
  // The lowest long has no positive counterpart in 32 bits, so abs hands it back unchanged.
  EXPECT_EQ(Lib("abs", {INT32_MIN}).GetLong(), INT32_MIN);
  EXPECT_EQ(Lib("abs", {-2.5}).FloatAt(1), 2.5f);
  EXPECT_EQ(Lib("abs", {"x"}).GetLong(), 0);
  EXPECT_EQ(Lib("gc", {}).type, SV_NIL);
  EXPECT_GE(Lib("time", {}).GetLong(), 0);
  // Cleared first so that the text compared below comes from the two calls that follow. The "%s"
  // must come out as written, which shows that println does not treat its argument as a format.
  console.Clear();
  Lib("print", {1, "a", 2.5});
  Lib("println", {"%s"});
  EXPECT_EQ(console.Text(), "1a2.500000%s\n");
}

TEST_F(ScriptLibraryTest, EditorSwitchesFromScripts) {
  // A call answers the value that held before it, so the order matters: the first sees 1 and
  // stores 0, the second sees that 0 and puts 1 back. An unknown number such as 99 answers 0.
  EXPECT_EQ(Lib("SysSetVorlanInfo", {2, 0}).GetLong(), 1);
  EXPECT_EQ(Lib("SysSetVorlanInfo", {2, 1}).GetLong(), 0);
  EXPECT_EQ(Lib("SysSetVorlanInfo", {1, 0}).GetLong(), 5150);
  EXPECT_EQ(Lib("SysSetVorlanInfo", {1, 0}).GetLong(), 5150);  // the version cannot be set
  EXPECT_EQ(Lib("SysSetVorlanInfo", {99, 4}).GetLong(), 0);
}

TEST_F(ScriptLibraryTest, NumbersAndCharacters) {
  EXPECT_EQ(Lib("evaluate", {"2*(3+4)"}).FloatAt(1), 14.0f);
  // Start 2 and count 4 pick "12+1" out of the text. In the next check the count of 100 is cut to
  // the one character left, "2".
  EXPECT_EQ(Lib("evaluate", {"xx12+1", 2, 4}).FloatAt(1), 13.0f);
  EXPECT_EQ(Lib("evaluate", {"12", 1, 100}).FloatAt(1), 2.0f);
  EXPECT_EQ(Lib("evaluate", {"12", 3, 1}).type, SV_NIL);
  EXPECT_EQ(Lib("evaluate", {"12", -1, 1}).type, SV_NIL);
  EXPECT_EQ(Lib("evaluate", {"1+"}).type, SV_NIL);
  int32_t ok = 1;
  Lib("evaluate", {"1", 2}, &ok);
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_TOO_FEW_ARGS);
  // The last rows guard the edges: 0xE4 is a letter in some locales but not here, 256 + '7' would
  // be a digit if cut to a byte, and -1 lies below the range.
  struct Case {
    const char* fn;
    int32_t ch;
    int32_t result;
  } cases[] = {{"isdigit", '7', 1}, {"isdigit", 'a', 0}, {"isalpha", 'Q', 1}, {"isalpha", 0xE4, 0},
               {"isalnum", '_', 0}, {"isspace", '\t', 1}, {"ispunct", '!', 1}, {"ispunct", ' ', 0},
               {"isdigit", 256 + '7', 0}, {"isspace", -1, 0}};
  for (const Case& c : cases) EXPECT_EQ(Lib(c.fn, {c.ch}).GetLong(), c.result) << c.fn << " " << c.ch;
}

TEST_F(ScriptLibraryTest, BytePacking) {
  // FF FE read big-endian is 0xFFFE, which is -2 signed and 65534 unsigned. Little-endian it is
  // 0xFEFF.
  ScriptValue ff = Bytes({0xFF, 0xFE}, 0);
  EXPECT_EQ(Lib("mem2word", {ff, 0, 0}).GetLong(), -2);
  EXPECT_EQ(Lib("mem2uword", {ff, 0, 0}).GetLong(), 65534);
  EXPECT_EQ(Lib("mem2uword", {ff, 0, 1}).GetLong(), 0xFEFF);
  EXPECT_EQ(Lib("mem2word", {ff, 1, 0}).type, SV_NIL);
  EXPECT_EQ(Lib("mem2word", {ff, -1, 0}).type, SV_NIL);
  ScriptValue buf = Bytes(std::vector<uint8_t>(8), 1);
  EXPECT_EQ(Lib("long2mem", {0x01020304, buf, 0, 0}).GetLong(), 1);
  EXPECT_EQ(std::memcmp(buf.GetBytes(), "\x01\x02\x03\x04", 4), 0);
  // Position 4 is the last that fits a long into 8 bytes. At 5 the long would end at 9, so the
  // call below answers nil.
  Lib("long2mem", {0x01020304, buf, 4, 1});
  EXPECT_EQ(std::memcmp(buf.GetBytes() + 4, "\x04\x03\x02\x01", 4), 0);
  EXPECT_EQ(Lib("mem2long", {buf, 4, 1}).GetLong(), 0x01020304);
  EXPECT_EQ(Lib("long2mem", {1, buf, 5, 0}).type, SV_NIL);
  EXPECT_EQ(Lib("long2mem", {1, buf, -1, 0}).type, SV_NIL);
  // 1.5 and 0.25 are exact in single precision, so the values read back can be compared for
  // equality.
  Lib("iee2mem", {1.5, buf, 0, 0});
  EXPECT_EQ(Lib("mem2iee", {buf, 0, 0}).FloatAt(1), 1.5f);
  Lib("liee2mem", {0.25, buf, 0, 1});
  EXPECT_EQ(Lib("mem2liee", {buf, 0, 1}).FloatAt(1), 0.25f);
}

// What Python's struct module writes for the same values.
TEST_F(ScriptLibraryTest, PackingAgreesWithPythonStruct) {
  // Python prints three hex groups on one line: fffe for the word, 3fc00000 for the single and 16
  // digits for the double.
  FILE* p = popen("python3 -c \"import struct;print(struct.pack('>h',-2).hex(), struct.pack('>f',1.5).hex(), "
                  "struct.pack('<d',0.1).hex())\" 2>/dev/null",
                  "r");
  char line[256] = {};
  // Without python3 the shell prints nothing to the pipe and fgets fails. That leads to a skip
  // after the pipe has been closed.
  bool got = p && std::fgets(line, sizeof line, p);
  if (p) pclose(p);
  if (!got) GTEST_SKIP() << "python3 not available";
  ScriptValue buf = Bytes(std::vector<uint8_t>(16), 0);
  Lib("word2mem", {-2, buf, 0, 0});
  Lib("iee2mem", {1.5, buf, 2, 0});
  Lib("liee2mem", {0.1, buf, 6, 1});
  char ours[64] = {};
  // Writes two digits per byte and a terminator, so out needs 2 * n + 1 chars: 5, 9 and 17 for the
  // three groups below.
  auto hex = [&](int from, int n, char* out) {
    for (int i = 0; i < n; ++i) std::sprintf(out + 2 * i, "%02x", buf.GetBytes()[from + i]);
  };
  char a[8], b[16], c[32];
  hex(0, 2, a);
  hex(2, 4, b);
  hex(6, 8, c);
  std::snprintf(ours, sizeof ours, "%s %s %s\n", a, b, c);
  // liee2mem stores the single-precision value 0.1f widened to a double.
  float tenth = 0.1f;
  double widened = tenth;
  uint8_t bytes[8];
  std::memcpy(bytes, &widened, 8);
  char expectedDouble[32];
  for (int i = 0; i < 8; ++i) std::sprintf(expectedDouble + 2 * i, "%02x", bytes[i]);
  std::string python(line);
  // 13 characters are the 4 digits of the word, a space and the 8 digits of the single. Python's
  // double is left out because it packs the full 0.1, while the script's value is 0.1f; that group
  // is checked against the widened bytes instead.
  EXPECT_EQ(python.substr(0, 13), std::string(ours).substr(0, 13));  // word and single
  EXPECT_EQ(std::string(c), expectedDouble);
}

// A C program built with gcc prints int32 quotients and remainders; DIV and
// MOD must agree with it (apart from the one pair C leaves undefined).
TEST_F(ScriptLibraryTest, DivisionAgreesWithC) {
  const test::TempFolder folder("div");
  ASSERT_TRUE(folder.Made());
  const std::string source = folder.Path("div.c");
  const std::string program = folder.Path("div");
  // The signs cover all four combinations, because C rounds toward zero: -7 / 2 is -3 with
  // remainder -1. INT32_MIN + 1 with -1 comes as close as possible to the undefined pair INT32_MIN
  // and -1.
  const int32_t pairs[][2] = {{7, 2},   {-7, 2},  {7, -2},        {-7, -2},      {0, 5},      {1, INT32_MIN},
                              {INT32_MIN, 2}, {INT32_MAX, -1}, {INT32_MIN + 1, -1}, {123456789, 1000}, {-5, 7}};
  {
    // The stream lives in its own block so that the source is flushed and closed before gcc reads
    // it.
    std::ofstream c(source);
    c << "#include <stdio.h>\n#include <stdint.h>\nint main(void){static const int32_t p[][2]={";
    for (auto& pr : pairs) c << "{" << pr[0] << "," << pr[1] << "},";
    c << "};for(unsigned i=0;i<sizeof p/sizeof p[0];++i)printf(\"%d %d\\n\",p[i][0]/p[i][1],p[i][0]%p[i][1]);return 0;}\n";
  }
  std::string build = "gcc -O0 -o " + program + " " + source + " 2>/dev/null";
  if (std::system(build.c_str()) != 0) GTEST_SKIP() << "gcc not available";
  FILE* p = popen(program.c_str(), "r");
  ASSERT_NE(p, nullptr);
  for (auto& pr : pairs) {
    int q = 0, r = 0;
    // The program prints one line per pair in table order, so this loop must walk the pairs in the
    // same order.
    ASSERT_EQ(std::fscanf(p, "%d %d", &q, &r), 2);
    ScriptValue a{}, b{};
    a.SetLong(pr[0]);
    b.SetLong(pr[1]);
    // ScriptBinary leaves its result in the first operand, so each operation gets its own copy of
    // a.
    ScriptValue quotient = a;
    ScriptValue remainder = a;
    ASSERT_EQ(ScriptBoundary([&] {
                ScriptBinary(&engine, OP_DIV, quotient, b);
                ScriptBinary(&engine, OP_MOD, remainder, b);
              }),
              0);
    EXPECT_EQ(quotient.GetLong(), q) << pr[0] << " / " << pr[1];
    EXPECT_EQ(remainder.GetLong(), r) << pr[0] << " % " << pr[1];
  }
  pclose(p);
}

TEST_F(ScriptLibraryTest, RandomisedArithmeticAgainstOracles) {
  // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
  std::mt19937 random(5150);
  // Mixes small numbers from -10 to 10, full-range values and values within 2 of either limit. The
  // small ones make zero divisors frequent, and the limits provoke overflow.
  auto anyLong = [&] {
    switch (random() % 4) {
      case 0: return int32_t(random() % 21) - 10;
      case 1: return int32_t(random());
      case 2: return INT32_MIN + int32_t(random() % 3);
      default: return INT32_MAX - int32_t(random() % 3);
    }
  };
  for (int i = 0; i < 20000; ++i) {
    int32_t x = anyLong();
    int32_t y = anyLong();
    int16_t ops[] = {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD};
    int16_t op = ops[random() % 5];
    bool floats = random() % 3 == 0;
    ScriptValue a{}, b{};
    if (floats) {
      a.SetFloat(float(x) / 7.0f);
      b.SetFloat(float(y) / 3.0f);
    } else {
      a.SetLong(x);
      b.SetLong(y);
    }
    // The operation overwrites r, while a must keep its value for the expected float result below.
    ScriptValue r = a;
    int32_t code = ScriptBoundary([&] { ScriptBinary(&engine, op, r, b); });
    // A zero divisor must raise the division error for longs and floats alike. There is no result
    // to compare, so the round ends here.
    if ((op == OP_DIV || op == OP_MOD) && b.IsZero()) {
      EXPECT_EQ(code, SCRIPT_ERR_DIVISION);
      continue;
    }
    ASSERT_EQ(code, 0);
    if (floats) {
      float fa = a.FloatAt(1), fb = b.FloatAt(1);
      float expected = op == OP_ADD ? fa + fb : op == OP_SUB ? fa - fb : op == OP_MUL ? fa * fb
                       : op == OP_DIV ? fa / fb : std::fmod(fa, fb);
      EXPECT_EQ(r.FloatAt(1), expected);
      continue;
    }
    // Every result fits in 64 bits, and its low 32 bits are what the script must give. INT32_MIN /
    // -1 is 2147483648 here and wraps to INT32_MIN.
    int64_t wide = op == OP_ADD ? int64_t(x) + y : op == OP_SUB ? int64_t(x) - y : op == OP_MUL ? int64_t(x) * y
                   : op == OP_DIV ? int64_t(x) / y : int64_t(x) % y;
    EXPECT_EQ(r.GetLong(), int32_t(uint32_t(uint64_t(wide)))) << x << " op" << op << " " << y;
  }
}

// Adds a temporary folder that acts as the program folder. The base SetUp runs first, and the
// program directory must be set before a test makes a file object, because the names the tests
// expect begin with that folder.
class ScriptFileClassTest : public ScriptLibraryTest {
 protected:
  void SetUp() override {
    ScriptLibraryTest::SetUp();
    ASSERT_TRUE(folder.Made());
    InitProgramDirFrom(folder.Path("vorlan").c_str());
  }
  ScriptValue NewFile() {
    // The object is kept in engine variable 3, clear of slots 0 and 1 that the tests use for
    // buffers. Each new call replaces the previous object there.
    ScriptValue* slot = GetScriptVariable(&engine, 3);
    *slot = Lib("new", {*FindScriptClass(&engine, "file")});
    return *slot;
  }
  // Member 1 holds the path in a fixed block of 512 bytes, so it is read up to its terminator and
  // not by its length.
  std::string PathOf(const ScriptValue& file) { return file.GetMember(1)->GetString(); }
  test::TempFolder folder{"files"};
  // Initialized from folder, so it must stay declared after it.
  const std::string folder_ = folder.Root();
};

TEST_F(ScriptFileClassTest, ReadWriteAndNames) {
  ScriptValue f = NewFile();
  std::string dir = std::string(folder_) + "/";
  EXPECT_EQ(PathOf(f).rfind(dir + "temp", 0), 0u) << PathOf(f);
  EXPECT_EQ(f.GetMember(1)->GetLength(), 512);
  EXPECT_EQ(Lib("", {f, 0}, nullptr, "Open").type, SV_NIL);  // no such file yet
  EXPECT_EQ(Lib("", {f}, nullptr, "Len").GetLong(), 0);
  EXPECT_EQ(Lib("", {f}, nullptr, "GetPos").GetLong(), 0);
  ScriptValue buffer = Bytes(std::vector<uint8_t>(1000), 0);
  for (int i = 0; i < 1000; ++i) buffer.GetBytes()[i] = uint8_t(i * 7);
  EXPECT_EQ(Lib("", {f, buffer, 10}, nullptr, "Read").GetLong(), 0);
  // SetName keeps the last part of a path, whether it is divided by slashes or backslashes, and
  // places it in the program folder. "../../x" therefore cannot lead out of it.
  EXPECT_EQ(Lib("", {f, "../../x"}, nullptr, "SetName").GetLong(), 1);
  EXPECT_EQ(PathOf(f), dir + "x");
  EXPECT_EQ(Lib("", {f, "C:\\win\\y.dat"}, nullptr, "SetName").GetLong(), 1);
  EXPECT_EQ(PathOf(f), dir + "y.dat");
  // Names without a usable last part are refused, and the earlier name stays in place, as the
  // check after the loop confirms.
  for (const char* bad : {"..", ".", "", "a/..", "dir/"}) EXPECT_EQ(Lib("", {f, bad}, nullptr, "SetName").type, SV_NIL) << bad;
  EXPECT_EQ(PathOf(f), dir + "y.dat");
  // Mode 1 opens for writing and creates the file; mode 0, used further down, opens an existing
  // file for reading.
  EXPECT_EQ(Lib("", {f, 1}, nullptr, "Open").GetLong(), 1);
  // The count is limited by the buffer: 5000 are asked for, 1000 are written.
  EXPECT_EQ(Lib("", {f, buffer, 5000}, nullptr, "Write").GetLong(), 1000);
  EXPECT_EQ(Lib("", {f}, nullptr, "Close").GetLong(), 1);
  EXPECT_EQ(Lib("", {f}, nullptr, "Close").type, SV_NIL);
  ScriptValue back = Bytes(std::vector<uint8_t>(1000), 1);
  EXPECT_EQ(Lib("", {f, 0}, nullptr, "Open").GetLong(), 1);
  EXPECT_EQ(Lib("", {f}, nullptr, "Len").GetLong(), 1000);
  EXPECT_EQ(Lib("", {f, 10}, nullptr, "SetPos").GetLong(), 10);
  EXPECT_EQ(Lib("", {f}, nullptr, "GetPos").GetLong(), 10);
  // The position must go back to 0, or the read below would start at byte 10 and return less than
  // 1000.
  EXPECT_EQ(Lib("", {f, 0}, nullptr, "SetPos").GetLong(), 0);
  EXPECT_EQ(Lib("", {f, back, 1000}, nullptr, "Read").GetLong(), 1000);
  EXPECT_EQ(std::memcmp(back.GetBytes(), buffer.GetBytes(), 1000), 0);
  EXPECT_EQ(Lib("", {f, 7}, nullptr, "Open").type, SV_NIL);
  EXPECT_EQ(Lib("", {f}, nullptr, "Kill").GetLong(), 1);
  EXPECT_EQ(access((dir + "y.dat").c_str(), F_OK), -1);
  EXPECT_EQ(Lib("", {f}, nullptr, "Kill").type, SV_NIL);
  int32_t ok = 1;
  Lib("", {f, 1, 2}, &ok, "Open");
  EXPECT_EQ(engine.errorCode, SCRIPT_ERR_TOO_MANY_ARGS);
  // Without a requester, FileSelect answers as cancelled.
  EXPECT_EQ(Lib("", {f, 0}, nullptr, "FileSelect").type, SV_NIL);
}

// Files in folder and every folder below it.
int32_t FilesBelow(const std::string& folder) {
  int32_t count = 0;
  std::error_code error;
  // The error_code forms do not throw. A folder that cannot be opened ends the loop at once and
  // counts as 0 files.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file()) ++count;
  }
  return count;
}

// A new file object only names a file: making many (a loop in a script) leaves
// nothing behind, in the program folder or in the user's temporary folder, and
// each gets a name of its own.
TEST_F(ScriptFileClassTest, ConstructionLeavesNoFileBehind) {
  test::TempFolder runtime{"runtime"};
  ASSERT_TRUE(runtime.Made());
  const char* was = std::getenv("XDG_RUNTIME_DIR");
  // Copied before setenv, because changing the variable may invalidate the pointer that getenv
  // returned.
  const std::string saved = was ? was : "";
  setenv("XDG_RUNTIME_DIR", runtime.Root().c_str(), 1);
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) names.insert(PathOf(NewFile()));
  // The environment is restored before the checks, so the variable is back in place whether they
  // pass or fail.
  if (was)
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(names.size(), 200u);
  EXPECT_EQ(FilesBelow(runtime.Root()), 0);
  EXPECT_EQ(FilesBelow(folder_), 0);
}

// Stands in for the user's choice. Writing the filter number into the path lets the test see which
// one FileSelect passed on, and 1 means a file was chosen.
int32_t ChooseFixed(char* path, int32_t filter) {
  std::snprintf(path, 1024, "/chosen/file%d.txt", filter);
  return 1;
}

TEST_F(ScriptFileClassTest, FileSelectTakesTheChosenPathAndFinalizerCloses) {
  ScriptFileRequester old = SetScriptFileRequester(ChooseFixed);
  ScriptValue f = NewFile();
  EXPECT_EQ(Lib("", {f, 1}, nullptr, "FileSelect").GetLong(), 1);
  // The script's argument 1 reaches the requester as 5005. The chosen path is taken whole, without
  // being moved into the program folder as SetName does.
  EXPECT_EQ(PathOf(f), "/chosen/file5005.txt");
  // The requester is shared beyond this test, so the earlier one is put back.
  SetScriptFileRequester(old);
  // An open file is closed when its object is finalized (here by freeing the engine).
  Lib("", {f, "kept.bin"}, nullptr, "SetName");
  ASSERT_EQ(Lib("", {f, 1}, nullptr, "Open").GetLong(), 1);
  engine.Free();
  std::ifstream written(std::string(folder_) + "/kept.bin");
  EXPECT_TRUE(written.good());  // the write-mode file is in place only after its close
}

// A long without a format takes a path of its own; it must write what "%d" writes.
TEST_F(ScriptLibraryTest, ToStringOfPlainLongs) {
  // Covers zero, both signs and both limits. The lowest value is written as a difference because
  // 2147483648 does not fit an int literal; its 11 characters and terminator fit the buffer of 16.
  for (int32_t n : {0, 7, -7, 1000000, -2147483647 - 1, 2147483647}) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%d", n);
    EXPECT_EQ(Text(Lib("tostring", {n})), expected) << n;
  }
}

}  // namespace script_library_test
}  // namespace
}  // namespace vorlan
