/*
 * Checks the raising functions and argument checks against a live engine from the fixture. Each
 * case sets up a source position or script values, runs the call inside a boundary, and compares
 * both the code it unwound with and the fields left on the engine. The two are compared separately
 * because they can differ, as for code 0 and for compile errors.
 */
#include "script/script_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/script_interface.h"
#include "script/script_names.h"
#include "script/script_test_fixture.h"

namespace vorlan {
namespace {
namespace script_errors_test {

class ScriptErrorsTest : public test::ScriptEngineTest {
 protected:
  // Runs body at a boundary and answers the code it unwound with (0 = none).
  template <class Body>
  int32_t Run(Body&& body) {
    return ScriptBoundary(body);
  }
  // Fills slot 1 and makes it current, so the next error takes its position from there. The path
  // is copied unbounded and must fit the slot.
  void AtLine(const char* path, int32_t line, int32_t column, int32_t lineInfo) {
    State().currentSource = 1;
    std::strcpy(State().sources[1].path, path);
    State().sources[1].line = line;
    State().sources[1].column = column;
    State().lineInfo = lineInfo;
  }
};

TEST_F(ScriptErrorsTest, RuntimeErrorCarriesLineOnlyWithLineInformation) {
  AtLine("/x/y/t.kav", 3, 9, 1);
  EXPECT_EQ(Run([&] { RaiseScriptError(&engine, SCRIPT_ERR_DIVISION); }), 15);
  EXPECT_EQ(engine.errorCode, 15);
  EXPECT_EQ(engine.errorLine, 3);
  EXPECT_STREQ(engine.errorFile, "t.kav");
  EXPECT_STREQ(engine.errorMessage, "Division by 0 \nin line 3...");

  AtLine("C:\\scripts\\w.kav", 4, 1, 1);  // Windows paths split too
  Run([&] { RaiseScriptError(&engine, SCRIPT_ERR_RANGE, 7); });
  EXPECT_STREQ(engine.errorFile, "w.kav");
  EXPECT_STREQ(engine.errorMessage, "Subscript out of range: 7 \nin line 4...");

  // With line information off the file must come back empty, which also shows that "w.kav" from
  // the case before was cleared.
  AtLine("/x/y/t.kav", 3, 9, 0);
  Run([&] { RaiseScriptError(&engine, SCRIPT_ERR_DIVISION); });
  EXPECT_STREQ(engine.errorFile, "");
  EXPECT_STREQ(engine.errorMessage, "Division by 0 ...");
}

// Codes 0, 77 and 999 all format through "Bad type: %i", so each call passes one int. Only 0
// changes on the way: it is recorded as 0 but unwinds as 999.
TEST_F(ScriptErrorsTest, OddCodesTakeTheGeneralTemplate) {
  AtLine("", 0, 0, 0);
  EXPECT_EQ(Run([&] { RaiseScriptError(&engine, 0, 5); }), 999);
  EXPECT_EQ(engine.errorCode, 0);
  EXPECT_STREQ(engine.errorMessage, "Bad type: 5 ...");
  EXPECT_EQ(Run([&] { RaiseScriptError(&engine, 77, 6); }), 77);
  EXPECT_STREQ(engine.errorMessage, "Bad type: 6 ...");
  EXPECT_EQ(Run([&] { RaiseScriptError(&engine, 999, 8); }), 999);
  EXPECT_STREQ(engine.errorMessage, "Bad type: 8 ...");
}

TEST_F(ScriptErrorsTest, ArgumentChecks) {
  ScriptValue vec{};
  vec.SetVector(1, 2, 3);
  ScriptValue three{};
  three.SetLong(3);
  ScriptValue half{};
  half.SetFloat(2.5f);
  EXPECT_EQ(Run([&] { CheckArgType(&engine, vec, SV_NUMBER); }), 5);
  // The expected texts carry no line, so this test relies on line information being off from the
  // start.
  EXPECT_STREQ(engine.errorMessage, "Incompatible values... VECTOR / ZAHL ...");
  // One result of 0 covers both calls: a long and a float each pass as SV_NUMBER.
  EXPECT_EQ(Run([&] { CheckArgType(&engine, three, SV_NUMBER); CheckArgType(&engine, half, SV_NUMBER); }), 0);
  EXPECT_EQ(Run([&] { CheckArgCount(&engine, 3, 2); }), 3);
  EXPECT_STREQ(engine.errorMessage, "To much parameter ...");
  EXPECT_EQ(Run([&] { CheckArgCount(&engine, 1, 2); }), 4);
  EXPECT_STREQ(engine.errorMessage, "To less parameter ...");
  // Two different unknown codes are needed here: if the names were not copied, both would show the
  // same number from the shared buffer.
  EXPECT_EQ(Run([&] { RaiseScriptTypeError(&engine, 42, 43); }), 5);
  EXPECT_STREQ(engine.errorMessage, "Incompatible values... (42) / (43) ...");

  // With the out-parameter nothing is raised.
  int32_t error = 0;
  // The outer 0 proves that no check unwound; the inner expectations cover the answers.
  EXPECT_EQ(Run([&] {
              EXPECT_EQ(CheckArgType(&engine, vec, SV_NUMBER, &error), 0);
              EXPECT_EQ(error, -1);
              EXPECT_EQ(CheckArgCount(&engine, 3, 2, &error), 0);
              EXPECT_EQ(error, -1);
              EXPECT_EQ(CheckArgCount(&engine, 2, 2, &error), 1);
              EXPECT_EQ(error, 0);
            }),
            0);
}

TEST_F(ScriptErrorsTest, InstanceCheckTestsTheClassWithoutLineInformation) {
  ScriptClass* a = RegisterScriptClass(&engine, "Apple", nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(RegisterScriptClass(&engine, "Pear", nullptr), nullptr);
  // Crab derives from Apple and must pass as one, while Pear is unrelated and must fail.
  ASSERT_NE(RegisterScriptClass(&engine, "Crab", "Apple"), nullptr);
  ScriptValue* pear = GetScriptVariable(&engine, 0);
  pear->SetObject(NewScriptObject(&engine, "Pear"));
  ScriptValue* crab = GetScriptVariable(&engine, 1);
  crab->SetObject(NewScriptObject(&engine, "Crab"));
  // Both settings must give the same answers, since the class test does not depend on line
  // information.
  for (int32_t lineInfo : {0, 1}) {
    State().lineInfo = lineInfo;
    int32_t error = 0;
    EXPECT_EQ(CheckArgInstance(&engine, *pear, "Apple", &error), 0) << lineInfo;
    EXPECT_EQ(error, -1);
    EXPECT_EQ(CheckArgInstance(&engine, *crab, "Apple", &error), 1);
    EXPECT_EQ(CheckArgInstance(&engine, *crab, "Unknown", &error), 0);
    EXPECT_EQ(CheckArgInstance(&engine, *crab, nullptr, &error), 0);
    EXPECT_EQ(CheckArgInstanceById(&engine, *crab, InternScriptName("Apple"), &error), 1);
    EXPECT_EQ(Run([&] { CheckArgInstance(&engine, *pear, "Apple"); }), 5);
    // Only a part is compared, because the end of the message differs between the two rounds.
    EXPECT_NE(std::strstr(engine.errorMessage, "OBJECT / OBJECT"), nullptr);
  }
}

TEST_F(ScriptErrorsTest, CompileErrorAndContextMessages) {
  AtLine("/src/deep/main.kav", 12, 5, 1);
  // The boundary answers 1, while 124 is found in errorCode.
  EXPECT_EQ(Run([&] { RaiseCompileError(&engine, 124); }), 1);
  EXPECT_EQ(engine.errorCode, 124);
  EXPECT_EQ(engine.errorLine, 12);
  EXPECT_EQ(engine.errorPosition, 5);
  EXPECT_STREQ(engine.errorFile, "main.kav");
  EXPECT_STREQ(engine.errorMessage, "Syntax error");
  PrintScriptContext(&engine, 204, "\"", "next line");
  // A code without a row falls back to 999 here, whereas RaiseScriptError falls back to 1. Both
  // printed lines are compared together below.
  PrintScriptContext(&engine, 4242);
  EXPECT_EQ(console.Text(), "[ Expected: '\"',found: 'next line' ]\n[ Internal error ]\n");
}

TEST_F(ScriptErrorsTest, UnhandledThrows) {
  ScriptValue ex{};
  ex.SetException(13);
  // Reset so that any write by the exception path would show.
  engine.errorCode = 0;
  EXPECT_EQ(Run([&] { ThrowUnhandled(&engine, ex); }), 13);
  EXPECT_EQ(engine.errorCode, 0);  // an exception value unwinds without a message
  ScriptValue five{};
  five.SetLong(5);
  // A plain value takes the other path: code 16, with the value's text inside the brackets.
  EXPECT_EQ(Run([&] { ThrowUnhandled(&engine, five); }), 16);
  EXPECT_STREQ(engine.errorMessage, "Unhandled exception \n[5] ...");
}

}  // namespace script_errors_test
}  // namespace
}  // namespace vorlan
