// The compiler's declarations, errors, code shapes and listing, the compile
// entry's three paths, loading script files, and hostile input.
#include "script/script_compiler.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/file_type_hook.h"
#include "platform/os/type_registry.h"
#include "script/compile_script.h"
#include "script/lexer.h"
#include "script/script_blocks.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_interface.h"
#include "script/script_opcodes.h"
#include "script/script_state.h"
#include "script/script_system.h"
#include "script/script_test_fixture.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace script_compiler_test {

namespace fs = std::filesystem;

// Compiles small source texts written to a temporary folder and checks the error code, the console
// text, the code words, the literals or the output of a run. Each Compile or CompileListed starts
// a new engine and clears the console, so RunMain, CodeOf and the lookups of globals and classes
// see what the last compile left. Other tests call CompileScript or LoadScriptFile themselves to
// cover compiled files and file loading. The last group feeds nested, cut and random source, where
// for the cut and random texts the check is that the compiler returns at all.
class ScriptCompilerTest : public test::ScriptEngineTest {
 public:
  void SetUp() override {
    test::ScriptEngineTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running without a folder.
    ASSERT_TRUE(folder.Made());
  }

  // Makes parent folders as needed, so "lib/inc.kav" works, and replaces an earlier file of the
  // same name.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = fs::path(dir) / name;
    fs::create_directories(path.parent_path());
    // Binary mode keeps the bytes as given, so line numbers and positions hold. The temporary
    // stream closes at the end of this statement, so the file is complete before its path is
    // handed out.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // Compiles source text into a new engine; answers the error code (0 on success).
  int32_t Compile(const std::string& source) {
    engine.Free();
    EXPECT_EQ(engine.Init(64), 1);
    console.Clear();
    if (CompileScript(&engine, Write("t.kav", source).c_str(), 0)) return 0;
    // A failure that set no error code answers -1, so it cannot pass for success.
    return engine.errorCode ? engine.errorCode : -1;
  }

  // Compiles with the context switch on, so functions are listed.
  int32_t CompileListed(const std::string& source) {
    // Answers CompileUnit's own result, 1 on success, unlike Compile, where 0 is success. It
    // drives lexer and compiler directly because the two switches must be set between Init and the
    // compile.
    engine.Free();
    EXPECT_EQ(engine.Init(64), 1);
    const std::string path = Write("t.kav", source);
    ScriptCompiler* compiler = GetScriptCompiler(&engine);
    ScriptLexer* lexer = GetScriptLexer(&engine);
    lexer->Init(engine.state, LEXER_SCAN);
    EXPECT_EQ(lexer->PushFile(path.c_str()), 1);
    engine.state->lineInfo = 1;
    engine.state->contextSwitch = 1;
    console.Clear();
    // The result is kept first, then the loop pops the file pushed above and any that a failed
    // compile left open.
    const int32_t result = compiler->CompileUnit(LEXER_SCAN);
    while (engine.state->currentSource > 0) lexer->PopFile();
    engine.state->contextSwitch = 0;
    return result;
  }

  // The console is cleared first, so the answer is what this run printed and nothing from the
  // compile. A failed call is reported, and the text so far is still returned.
  std::string RunMain() {
    console.Clear();
    ScriptValue result[1] = {};
    EXPECT_EQ(CallScriptFunction(&engine, 0, 0, result), 1) << console.Text();
    return console.Text();
  }

  // The code words of a compiled global function.
  std::vector<int16_t> CodeOf(const char* name) {
    // The first item of a function's block is its code, held as a string of two bytes per word. A
    // missing or uncompiled function gives an empty vector, so callers check the size before they
    // index.
    const ScriptValue* fn = FindScriptGlobal(&engine, name);
    if (fn == nullptr || fn->type != SV_BYTECODE) return {};
    const ScriptValue* text = &static_cast<ScriptArrayBlock*>(fn->Block())->items[0];
    std::vector<int16_t> words(size_t(text->GetLength() / 2));
    std::memcpy(words.data(), text->GetString(), words.size() * 2);
    return words;
  }

  // Must stay above dir: members are initialised in the order of their declaration, and dir is
  // read from the folder.
  test::TempFolder folder{"compiler"};
  const std::string dir = folder.Root();
};

// ---------------------------------------------------------------------------
// Errors

struct ErrorCase {
  const char* source;
  int32_t code;
};

TEST_F(ScriptCompilerTest, RefusesWhatTheLanguageForbids) {
  // Each row is a whole program and the code of the error that ends its compile. Close pairs fix a
  // border: a second declaration with more parameters gives 122, one with fewer gives 123; `v++
  // ++` gives 111 because v++ is already a value.
  const ErrorCase cases[] = {
      {"123;", 100},
      {"class A { var 5; }", 101},
      {"f = 1;", 102},
      {"class A { } class A { }", 103},
      {"var print;", 103},
      {"var x; x() { }", 103},
      {"f() { } f() { }", 103},
      {"class B : Nope { }", 104},
      {"class A; class B : A { }", 113},
      {"class A { public: A(x); } class B : A { }", 116},
      {"class A { public: A(); } class B : A { public: B(); } A::A() { } B::B() { }", 116},
      {"f(a); f(a, b) { }", 122},
      {"f(a, b); f(a) { }", 123},
      {"class A { public: M(a); } class B : A { public: M(a, b); }", 122},
      {"class A { public: M(a); } class B : A { public: M(); }", 123},
      {"class A { A(); }", 124},
      {"class A { } A::M() { }", 112},
      {"var x = -1;", 124},
      {"enum { A = -1 }", 124},
      {"enum { A = 1.5 }", 124},
      {"const K = 3;", 124},
      {"const var K;", 124},
      {"main() { while (1) { switch (1) { case 1: continue; } } }", 107},
      {"main() { continue; }", 107},
      {"main() { while (1) { try { break; } catch (1) { } } }", 106},
      {"main() { break; }", 106},
      {"main() { switch (1) { case 1: default: case 2: } }", 108},
      {"main() { case 1: }", 108},
      {"main() { switch (1) { case 1: { case 2: } } }", 108},
      {"main() { switch (1) { default: } }", 109},
      {"main() { switch (1) { case 1: var y; } }", 110},
      {"main() { 1 = 2; }", 111},
      {"main() { var v; v++ ++; }", 111},
      {"const var K = 3; main() { K = 1; }", 117},
      {"main() { main = 1; }", 117},
      {"main() { y = 1; }", 118},
      {"main() { var x; x = - -x; }", 119},
      {"main() { var x; x = ; }", 119},
      {"main() { this; }", 124},
      {"main() { super(); }", 124},
      {"class A { public: M(); } A::M() { super(); }", 114},
      {"class A { } class B : A { public: M(); } B::M() { super(); }", 115},
      {"class A { } class B : A { public: B(); } B::B() { super(); super(); }", 115},
      {"class A { } class B : A { public: M(); } B::M() { super; }", 124},
      {"class A { public: var v; M(); } A::M() { v.w = 1; }", 124},
      {"main() { try { } }", 124},
      {"main() { var x; x = (1; }", 124},
      {"main() { if (1) { }", 124},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(Compile(c.source), c.code) << c.source << "\n" << console.Text();
}

// Each open `if` holds one entry on the case stack until its statement ends, so 20 nested ones
// overflow it and 18 still fit.
TEST_F(ScriptCompilerTest, NestingBeyondTwentyLevelsFails) {
  std::string deep = "main() { ";
  for (int i = 0; i < 20; ++i) deep += "if (1) ";
  EXPECT_EQ(Compile(deep + "; }"), 105);
  std::string fine = "main() { ";
  for (int i = 0; i < 18; ++i) fine += "if (1) ";
  EXPECT_EQ(Compile(fine + "; }"), 0) << console.Text();
}

TEST_F(ScriptCompilerTest, ErrorReportNamesFileLineAndColumn) {
  EXPECT_EQ(Compile("main() {\n  var x;\n  x = ;\n}\n"), 119);
  EXPECT_EQ(console.Text(), "Error: 119 \nFile: t.kav\nLine: 3, ~Position: 8\nExpression expected \n");
  EXPECT_EQ(Compile("var x = -1;"), 124);
  EXPECT_EQ(console.Text(), "Error: 124 \nFile: t.kav\nLine: 1, ~Position: 11\nSyntax error \n");
}

TEST_F(ScriptCompilerTest, MissingTokenPrintsTheExpectedOne) {
  EXPECT_EQ(Compile("const K = 3;"), 124);
  // rfind with position 0 can match only at the start, so this checks that the report begins with
  // the expected-token line.
  EXPECT_EQ(console.Text().rfind("[ Expected: 'var',found: '<Identifier>' ]\nError: 124 \n", 0), 0u) << console.Text();
  EXPECT_EQ(Compile("enum { A = \"a\" }"), 124);
  EXPECT_NE(console.Text().find("[ Expected: '<Integer>',found: '<String>' ]"), std::string::npos) << console.Text();
  // The ';' is an empty statement and serves as the try body, so the token found in place of
  // `catch` is the closing brace.
  EXPECT_EQ(Compile("main() { try ; }"), 124);
  EXPECT_NE(console.Text().find("[ Expected: 'catch',found: '}' ]"), std::string::npos) << console.Text();
}

TEST_F(ScriptCompilerTest, MissingFileAnswersZeroSilently) {
  console.Clear();
  EXPECT_EQ(CompileScript(&engine, (dir + "/none.kav").c_str(), 0), 0);
  // A missing file gives the same silent 0 when a compiled file is to be written.
  EXPECT_EQ(CompileScript(&engine, (dir + "/none.kav").c_str(), 1), 0);
  EXPECT_EQ(console.Text(), "");
}

// ---------------------------------------------------------------------------
// Declarations

TEST_F(ScriptCompilerTest, GlobalsConstantsAndEnumerators) {
  ASSERT_EQ(Compile("const var K = 3; var s = \"t\", n; enum { A, B = 10, C }"), 0) << console.Text();
  ScriptEntry* k = ScriptDictionary::FindByName(State().globalTable, "K");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->kind, SE_CONSTANT);
  EXPECT_EQ(k->value.GetLong(), 3);
  EXPECT_EQ(ScriptDictionary::FindByName(State().globalTable, "n")->kind, SE_VARIABLE);
  EXPECT_STREQ(FindScriptGlobal(&engine, "s")->GetString(), "t");
  EXPECT_EQ(FindScriptGlobal(&engine, "A")->GetLong(), 0);
  EXPECT_EQ(FindScriptGlobal(&engine, "B")->GetLong(), 10);
  // An explicit value does not move the counter on: A is 0, B is given 10, and C is 1, not 11.
  EXPECT_EQ(FindScriptGlobal(&engine, "C")->GetLong(), 1);
}

TEST_F(ScriptCompilerTest, ClassesGetMembersMethodsAndADefaultConstructor) {
  ASSERT_EQ(Compile("class A; struct P { var x, y; M(a); private: var z; }"
                    "class A : P { public: var w; A(q); }"),
            0)
      << console.Text();
  const ScriptValue* p = FindScriptClass(&engine, "P");
  const ScriptValue* a = FindScriptClass(&engine, "A");
  ASSERT_TRUE(p && a);
  EXPECT_EQ(p->GetClass()->memberCount, 3);
  // Inherited members count too, the private z among them: three from P and one of its own.
  EXPECT_EQ(a->GetClass()->memberCount, 4);
  ScriptEntry* w = ScriptDictionary::FindByName(a->GetClass()->memberTable, "w");
  EXPECT_EQ(w->kind, SE_MEMBER_PUBLIC);
  EXPECT_EQ(w->value.GetLong(), 3);  // after the parent's members
  EXPECT_EQ(ScriptDictionary::FindByName(p->GetClass()->memberTable, "z")->kind, SE_MEMBER_PRIVATE);
  ScriptEntry* m = ScriptDictionary::FindByName(p->GetClass()->methodTable, "M");
  EXPECT_EQ(m->kind, SE_METHOD_PUBLIC);
  EXPECT_EQ(m->paramCount, 2);  // with `this`
  ScriptEntry* made = ScriptDictionary::FindByName(p->GetClass()->methodTable, "constructor");
  ASSERT_NE(made, nullptr);
  // P declares no constructor and gets one with a body; A declares its own, whose body is not in
  // this source.
  EXPECT_EQ(made->value.type, SV_BYTECODE);
  ScriptEntry* declared = ScriptDictionary::FindByName(a->GetClass()->methodTable, "constructor");
  // q and `this`.
  EXPECT_EQ(declared->paramCount, 2);
  EXPECT_EQ(declared->value.type, SV_NIL);  // declared, body still to come
}

TEST_F(ScriptCompilerTest, LiteralsAreSharedExceptStrings) {
  ASSERT_EQ(Compile("main() { var a = 5; a = 5; a = 5.0; a = 5.0; a = \"s\"; a = \"s\"; a = main; a = main; }"), 0);
  const ScriptValue* fn = FindScriptGlobal(&engine, "main");
  ASSERT_NE(fn, nullptr);
  // The code, then 5, 5.0, two strings and one reference.
  EXPECT_EQ(static_cast<ScriptArrayBlock*>(fn->Block())->count, 6);

  // Floats by value, every other shared kind by type and word; each literal
  // keeps the number it got first.
  std::string many = "g() { }\nmain() { var a;\n";
  // Every number from 0 to 499 comes up twice, 0.50 and 0.5 are the same float, and g is always
  // the same reference, so the second half of the rounds adds no literal.
  for (int i = 0; i < 1000; ++i) many += "a = " + std::to_string(i % 500) + "; a = 0.50; a = 0.5; a = g; a = 1e3;\n";
  ASSERT_EQ(Compile(many + "}\n"), 0) << console.Text();
  fn = FindScriptGlobal(&engine, "main");
  const auto* literals = static_cast<ScriptArrayBlock*>(fn->Block());
  // The code, the 500 integers, and 0.5, g and 1e3 once each.
  ASSERT_EQ(literals->count, 1 + 500 + 3);
  EXPECT_EQ(literals->items[1].GetLong(), 0);
  EXPECT_EQ(literals->items[2].type, SV_FLOAT);
  EXPECT_EQ(literals->items[3].type, SV_ENTRY);
  EXPECT_EQ(literals->items[4].type, SV_FLOAT);
  EXPECT_EQ(literals->items[5].GetLong(), 1);
  // The first round takes items 1 to 4 for 0, 0.5, g and 1e3. From then on each round adds one
  // integer, so i lies at item 4 + i, and 499 at 503.
  EXPECT_EQ(literals->items[500 + 3].GetLong(), 499);
}

TEST_F(ScriptCompilerTest, SiblingBlocksShareSlotsButTheFrameCountsEveryLocal) {
  ASSERT_EQ(Compile("f(p, q) { { var a; a = q; } { var b; b = p; } }"), 0);
  const std::vector<int16_t> code = CodeOf("f");
  ASSERT_GE(code.size(), 3u);
  // The second operand is one more than the number of locals declared: a and b make it 3, though
  // both use the same slot.
  EXPECT_EQ(code[0], 52);  // TSTA 2, 3
  EXPECT_EQ(code[1], 2);
  EXPECT_EQ(code[2], 3);
  // a = q and b = p both store into slot -1; q is slot 4, p slot 5.
  ASSERT_EQ(CompileListed("f(p, q) { { var a; a = q; } { var b; b = p; } }"), 1);
  const std::string listing = console.Text();
  EXPECT_NE(listing.find("SREF   0004\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("SREF   0005\n"), std::string::npos) << listing;
  // fffe is slot -2 as a 16-bit word. A store there would mean that b got a slot of its own.
  EXPECT_EQ(listing.find("SSET   fffe"), std::string::npos) << listing;
}

// ---------------------------------------------------------------------------
// Listing and line information

TEST_F(ScriptCompilerTest, ListingShowsBreakLinesAndOperandForms) {
  ASSERT_EQ(CompileListed("f(x) { }\nmain() {\n  var v;\n  f(1); v.x = 2;\n}\n"), 1) << console.Text();
  std::istringstream in(console.Text());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // main's listing follows f's and its context line.
  size_t at = 0;
  while (at < lines.size() && lines[at] != "[ Function 'main' ]") ++at;
  // Keeps the indexing below inside the listing when a line is missing.
  ASSERT_LT(at + 12, lines.size()) << console.Text();
  const std::vector<std::string> expected = {
      "0000 0034 0000 0002 TSTA   0000 0002",
      "0003 0001 0001 0004 BREAK  0001 0004",
      "0006 0004 0001           REF    0001 ; f",
      "0008 0024                   PNIL  ",
      "0009 0006 0002           LREF   0002 ; 1",
      "000b 0020 0001           CALL   0001",
      "000d 0001 0001 0004 BREAK  0001 0004",  // the call marks the line again
      "0010 0006 0003           LREF   0003 ; 2",
      "0012 000e ffff 0001 VSSET  ffff 0001",
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[at + 1 + i], expected[i]) << i;
}

TEST_F(ScriptCompilerTest, ContextLinesNameEachDeclaration) {
  ASSERT_EQ(CompileListed("class A { public: M(); } class B : A { } A::M() { } main() { }"), 1);
  const std::string text = console.Text();
  EXPECT_NE(text.find("[ Class 'A' ]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[ Class 'B', Base class 'A' ]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[ Class method 'A::M' ]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[ Function 'main' ]\n"), std::string::npos) << text;
}

TEST_F(ScriptCompilerTest, MemberByNameComponentsUseDup) {
  ASSERT_EQ(CompileListed("main() { var o; o->pos.y += 2; }"), 1);
  const std::string text = console.Text();
  // The padding is part of the search text, so DUP2 does not match.
  const size_t dup = text.find("DUP   ");
  const size_t ref = text.find("VDREF ");
  const size_t set = text.find("VDSET ");
  ASSERT_NE(dup, std::string::npos) << text;
  // `+=` uses the object twice, for the load and for the store, so it has to be doubled before
  // VDREF takes it.
  EXPECT_LT(dup, ref);
  EXPECT_LT(ref, set);
}

TEST_F(ScriptCompilerTest, ConstructorsCallTheirOwnMethodsDirectly) {
  ASSERT_EQ(CompileListed("class A { public: A(); M(); } A::A() { M(); } A::M() { }"), 1);
  const std::string text = console.Text();
  const size_t constructor = text.find("[ Class method 'A::A' ]");
  const size_t method = text.find("[ Class method 'A::M' ]");
  // Cuts out the constructor's part of the listing, so code of M cannot satisfy or spoil the
  // checks.
  const std::string body = text.substr(constructor, method - constructor);
  EXPECT_NE(body.find("REF    0001 ; A::M"), std::string::npos) << body;
  EXPECT_EQ(body.find("<UNKNOWN>"), std::string::npos) << body;  // no dispatched call
}

// A branch of && or || that lands on a branch taken for the same value goes
// where that one goes; the results stay those of the chains.
TEST_F(ScriptCompilerTest, BranchesOfChainsGoStraightToTheirEnd) {
  ASSERT_EQ(Compile("f(a, b, c) { if (a && b && c) return 1; if (a || b || !c) return 2; while (a && b) a = 0;"
                    " return a && b; }\n"
                    "main() { print(f(1, 1, 1), f(1, 0, 1), f(0, 1, 0), f(0, 0, 1), f(1, 1, 0), f(\"\", nil, 0)); }\n"),
            0);
  const std::vector<int16_t> code = CodeOf("f");
  int32_t branches = 0;
  // Steps from opcode to opcode by the operand count, since an operand word may have the same
  // value as a branch opcode. An unknown opcode stops the test, because the walk would lose its
  // place.
  for (size_t i = 0; i + 1 < code.size();) {
    const int32_t op = code[i];
    const int32_t operands = ScriptOpcodeOperands(op);
    ASSERT_GE(operands, 0);
    if (op == OP_BRF || op == OP_BRT) {
      ++branches;
      // A branch operand counts from its own word: with the branch at i, the target is i + 1 plus
      // the operand.
      const size_t target = i + 1 + size_t(code[i + 1]);
      ASSERT_LT(target, code.size());
      // A jump to the same branch would be taken again for the same value, and one to BR would
      // just jump on; both should have been shortened.
      EXPECT_NE(code[target], op) << "branch at " << i;
      EXPECT_NE(code[target], OP_BR) << "branch at " << i;
    }
    i += 1 + size_t(operands);
  }
  // Shows that the walk really met the branches of the chains, so the checks in the loop were not
  // skipped.
  EXPECT_GE(branches, 6);
  // One digit per call. f(0, 0, 1) fails every test and returns a && b, which is 0; f("", nil, 0)
  // gets 2 through !c, since c is 0.
  EXPECT_EQ(RunMain(), "122022");
}

TEST_F(ScriptCompilerTest, FunctionsStopAtTheirCodeLimit) {
  std::string body = "main() { var a; ";
  // Each `a = 1;` takes four words, LREF and SSET with one operand each. 9000 of them need 36000
  // words and pass the limit, while the 7000 below need 28000 and fit.
  for (int i = 0; i < 9000; ++i) body += "a = 1; ";
  EXPECT_EQ(Compile(body + "}"), 120);
  std::string fits = "main() { var a; ";
  for (int i = 0; i < 7000; ++i) fits += "a = 1; ";
  EXPECT_EQ(Compile(fits + "}"), 0) << console.Text();
}

// ---------------------------------------------------------------------------
// Compiled files and loading

TEST_F(ScriptCompilerTest, CompiledFileRunsWithoutItsIncludes) {
  // The include path is relative, and the included file lies in a subfolder. It is written after
  // this one but before the compile that reads both.
  const std::string main = Write("p.kav", "include \"lib/inc.kav\"\nmain() { println(Twice(21)); }\n");
  Write("lib/inc.kav", "Twice(x) { return x * 2; }\n");
  ASSERT_EQ(CompileScript(&engine, main.c_str(), 1), 1) << console.Text();
  EXPECT_EQ(RunMain(), "42\n");
  // With source and include gone, the run below can take its code only from p.kab.
  fs::remove_all(fs::path(dir) / "lib");
  fs::remove(main);

  // A new engine holds nothing from the first compile, so Twice has to come out of the compiled
  // file.
  ScriptEngine other;
  ASSERT_EQ(other.Init(64), 1);
  ASSERT_EQ(CompileScript(&other, (dir + "/p.kab").c_str(), 0), 1) << console.Text();
  EXPECT_EQ(other.state->lineInfo, 0);
  console.Clear();
  ScriptValue result[1] = {};
  EXPECT_EQ(CallScriptFunction(&other, 0, 0, result), 1);
  EXPECT_EQ(console.Text(), "42\n");
}

TEST_F(ScriptCompilerTest, CompiledFileNeverReplacesItsSource) {
  const std::string source = Write("p.b", "main() { }\n");
  // The compiled name of p.b would be p.b itself, so the call answers 0, and the read below shows
  // the source unchanged.
  EXPECT_EQ(CompileScript(&engine, source.c_str(), 1), 0);
  std::ifstream in(source, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "main() { }\n");

  // A compiled file is read whatever the switch says.
  ASSERT_EQ(CompileScript(&engine, Write("c.kav", "main() { println(1); }").c_str(), 1), 1);
  ScriptEngine reader;
  ASSERT_EQ(reader.Init(64), 1);
  EXPECT_EQ(CompileScript(&reader, (dir + "/c.kab").c_str(), 1), 1) << console.Text();

  char out[64];
  EXPECT_EQ(CompiledScriptPath("x.kav", out, sizeof out), 1);
  // The compiled file lies beside its source, with the last letter of the extension changed to b.
  EXPECT_STREQ(out, "x.kab");
  EXPECT_EQ(CompiledScriptPath("x.b", out, sizeof out), 0);
}

TEST_F(ScriptCompilerTest, FailedCompileWritesNothing) {
  const std::string source = Write("bad.kav", "main() { x = ; }\n");
  EXPECT_EQ(CompileScript(&engine, source.c_str(), 1), 0);
  EXPECT_FALSE(fs::exists(fs::path(dir) / "bad.kab"));
  // The error is 118 for the unknown x, not 119 for the missing expression: the name is looked up
  // before the right side is read, and the first error ends the compile.
  EXPECT_EQ(console.Text().rfind("Error: 118 \n", 0), 0u) << console.Text();
}

// Scripts name files only inside the program folder, so the file object is
// made here and the function called as the interpreter calls it.
TEST_F(ScriptCompilerTest, ScriptsCompileFilesOnlyWithTheGuard) {
  const std::string target = Write("q.kav", "main() { }\n");
  ScriptValue* slot = GetScriptVariable(&engine, 0);
  slot->SetObject(NewScriptObject(&engine, "file"));
  ScriptStringBlock* name = NewScriptString(&engine, int32_t(target.size()));
  std::memcpy(name->text, target.data(), target.size());
  // The class entry gives the index of the member fn, through which the object's own cell for the
  // path is reached.
  const ScriptEntry* fn = ScriptDictionary::FindByName(FindScriptClass(&engine, "file")->GetClass()->memberTable, "fn");
  slot->GetMember(fn->value.GetLong())->SetString(name);

  // Lays out the cells as a call does: the guard on top, then the switch, then the file object.
  // The function must take off three cells, which leaves sp on the fourth, where the result is.
  auto call = [&](int32_t guard) {
    ScriptValue cells[4] = {};  // the last argument on top, the callee cell last
    cells[0].SetLong(guard);
    cells[1].SetLong(1);
    cells[2] = *slot;
    ScriptValue* sp = cells;
    EXPECT_EQ(ScriptBoundary([&] { SysCompileFile(&engine, &sp, 3); }), 0);
    EXPECT_EQ(sp, cells + 3);
    return cells[3];
  };
  // A wrong guard gives nil, and the check below shows that nothing was written.
  EXPECT_EQ(call(5).type, SV_NIL);
  EXPECT_FALSE(fs::exists(fs::path(dir) / "q.kab"));
  EXPECT_EQ(call(kCompileFileGuard).GetLong(), 1);
  EXPECT_TRUE(fs::exists(fs::path(dir) / "q.kab"));
}

TEST_F(ScriptCompilerTest, LoadScriptFileKeepsARunEngine) {
  const std::string good = Write("good.kav", "var ran; main() { ran = 7; }\n");
  ScriptEngine* loaded = LoadScriptFile(good.c_str(), 1);
  ASSERT_NE(loaded, nullptr) << console.Text();
  EXPECT_EQ(loaded->GetUserValue(), 1);
  // ran is set inside main, so 7 shows that the file was run as well as compiled.
  EXPECT_EQ(FindScriptGlobal(loaded, "ran")->GetLong(), 7);
  // The engine belongs to the caller.
  delete loaded;

  // The three ways to fail all answer null: an error while main runs, a compile error and a
  // missing file.
  EXPECT_EQ(LoadScriptFile(Write("fails.kav", "main() { throw(1); }\n").c_str(), 1), nullptr);
  EXPECT_EQ(LoadScriptFile(Write("broken.kav", "main( { }\n").c_str(), 1), nullptr);
  EXPECT_EQ(LoadScriptFile((dir + "/none.kav").c_str(), 1), nullptr);
}

TEST_F(ScriptCompilerTest, ScriptFileTypeIsRegisteredAtStartUp) {
  ASSERT_EQ(InitScriptSystem(), 1);
  FileTypeHook* found = nullptr;
  int32_t iterator = 0;
  TypeEntry* entry = nullptr;
  for (int32_t more = TypeRegistry::First(TYPE_FILEHOOK, &iterator, &entry); more;
       more = TypeRegistry::Next(&iterator, &entry)) {
    auto* hook = static_cast<FileTypeHook*>(entry->pointer);
    // Other kinds of file have hooks in the same registry, so the search goes by kind.
    if (hook && hook->kind == FILE_KIND_SCRIPT) found = hook;
  }
  ASSERT_NE(found, nullptr);
  const uint8_t none[16] = {};
  // The header given here has no signature, so the name alone decides: the case of the extension
  // does not matter, and it must be the last one.
  EXPECT_EQ(found->Recognize("a/Tool.KaV", none, 16, found->user), 1);
  EXPECT_EQ(found->Recognize("a/tool.kav.txt", none, 16, found->user), 0);
  // The signature is enough, whatever the name says.
  EXPECT_EQ(found->Recognize("a/x.bin", reinterpret_cast<const uint8_t*>(kCompiledScriptSignature), 16, 0), 1);
  EXPECT_EQ(found->Load, nullptr);  // scripts are never loaded as documents
  ASSERT_NE(found->LoadScript, nullptr);
  ScriptEngine* loaded = found->LoadScript(Write("hook.kav", "main() { }").c_str(), 2, 0);
  ASSERT_NE(loaded, nullptr);
  // The second argument of LoadScript comes back as the engine's user value.
  EXPECT_EQ(loaded->GetUserValue(), 2);
  delete loaded;
}

// ---------------------------------------------------------------------------
// Hostile input

TEST_F(ScriptCompilerTest, DeepNestingIsASyntaxError) {
  // Each parenthesis passes through CompileAssignment, so the depth limit ends the compile with
  // 124 long before the closing half is read.
  const std::string deep = "main() { var x; x = " + std::string(10000, '(') + "1" + std::string(10000, ')') + "; }";
  EXPECT_EQ(Compile(deep), 124);
  const std::string calls = "main() { var x; x = " + [] {
    std::string s;
    // Built-in calls nest by another path, CompileUnary and CompileBuiltin, and have to meet the
    // same limit.
    for (int i = 0; i < 5000; ++i) s += "sqrt(";
    return s + "1" + std::string(5000, ')');
  }() + "; }";
  EXPECT_EQ(Compile(calls), 124);
  const std::string fine = "main() { println(" + std::string(200, '(') + "1" + std::string(200, ')') + "); }";
  EXPECT_EQ(Compile(fine), 0) << console.Text();
}

// The deepest expression allowed compiles on the smallest stack that
// compiles scripts (the shader threads' 512 KB).
TEST_F(ScriptCompilerTest, DeepestExpressionFitsASmallStack) {
  // The assignment is level 1 and its right side level 2, and each parenthesis adds one, so
  // kScriptExpressionDepth - 2 of them reach the limit exactly. The minus sign adds the unary step
  // at the deepest point.
  const std::string source = "main() { var x; x = " + std::string(kScriptExpressionDepth - 2, '(') + "-x" +
                             std::string(kScriptExpressionDepth - 2, ')') + "; }";
  // Carries the source in and the result out. Compile never answers -2 here, so that value would
  // show that the thread did not finish its work.
  struct Job {
    ScriptCompilerTest* self;
    std::string source;
    int32_t result;
  } job{this, source, -2};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
#if defined(__SANITIZE_ADDRESS__)
  pthread_attr_setstacksize(&attributes, 8 << 20);  // instrumented frames are several times larger
#else
  pthread_attr_setstacksize(&attributes, 512 << 10);
#endif
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* p) -> void* {
                  auto* j = static_cast<Job*>(p);
                  // The fixture is used from this thread while the test thread waits in
                  // pthread_join, so the two never work on it together.
                  j->result = j->self->Compile(j->source);
                  return nullptr;
                },
                &job),
            0);
  // job lives on this stack and is read below, so the thread must have ended first.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(job.result, 0) << console.Text();
}

// Holds classes, super, dispatched and direct calls, loops, switch, try and the conditional
// operator, so that the cuts below fall inside as many constructs as possible. It must itself
// compile, which the test checks first.
const char kValidProgram[] =
    "var g = 1; const var K = 2; enum { E0, E1 }\n"
    "class A { public: var m; A(x); M(y); protected: N(); }\n"
    "class B : A { public: B(); M(y); }\n"
    "A::A(x) { m = x; }\nA::M(y) { return m + y + N(); }\nA::N() { return K; }\n"
    "B::B() { super(3); }\nB::M(y) { return A::M(y) * 2; }\n"
    "main() { var b = new(B), i, v = vector(1, 2, 3); v.y += 1;\n"
    "  for (i = 0; i < 3; i++) { switch (i) { case 0: g++; break; default: g += b->M(i); } }\n"
    "  try { g = g / 0; } catch (ExDivisionByZero) { g = -g; }\n"
    "  do { g = g || 1 && !0 ? g : ~g; } while (0);\n"
    "  return \"s\" ; }\n";

TEST_F(ScriptCompilerTest, EveryTruncationEndsCleanly) {
  const std::string program = kValidProgram;
  ASSERT_EQ(Compile(program), 0) << console.Text();
  // Starts with the empty file and ends one character short of the whole. The result is not
  // checked, because some prefixes are valid programs.
  for (size_t n = 0; n < program.size(); ++n) {
    ScriptEngine fresh;
    ASSERT_EQ(fresh.Init(64), 1);
    const std::string path = Write("cut.kav", program.substr(0, n));
    CompileScript(&fresh, path.c_str(), n % 2);  // both the plain and the writing path
  }
}

TEST_F(ScriptCompilerTest, TokenSoupEndsCleanly) {
  static const char* kTokens[] = {
      "(",   ")",     "{",     "}",      "[",     "]",      ";",       ",",     ".",      "?",    ":",
      "::",  "->",    "=",     "+=",     "++",    "--",     "+",       "-",     "*",      "/",    "%",
      "||",  "&&",    "!",     "~",      "<<=",   ">>",     "==",      "x",     "y",      "A",    "main",
      "1",   "2.5",   "\"s\"", "'c'",    "var",   "const",  "class",   "struct", "enum",  "public", "private",
      "if",  "else",  "while", "for",    "do",    "switch", "case",    "default", "break", "continue",
      "try", "catch", "throw", "return", "super", "this",   "extends", "nil",   "vector", "sqrt",
  };
  // The fixed seed gives the same sequences on every run with the same library, so a failure can
  // be repeated.
  std::mt19937 random(1234);
  // Both bounds are included, hence the - 1.
  std::uniform_int_distribution<size_t> pick(0, std::size(kTokens) - 1);
  for (int round = 0; round < 300; ++round) {
    std::string soup;
    // The space keeps neighbours apart: "+" followed by "=" stays two tokens and does not become
    // "+=".
    for (int i = 0; i < 60; ++i) soup += std::string(kTokens[pick(random)]) + " ";
    // A new engine for each round, so no declaration from one soup can change how the next one
    // compiles.
    ScriptEngine fresh;
    ASSERT_EQ(fresh.Init(64), 1);
    CompileScript(&fresh, Write("soup.kav", soup).c_str(), 0);
  }
}

}  // namespace script_compiler_test
}  // namespace
}  // namespace vorlan
