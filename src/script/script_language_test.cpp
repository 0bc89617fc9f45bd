// The language tests: every script under tests/fixtures/script/lang carries
// its expected output beside the lines that print it ("// expect: text"),
// or the error it must end with ("// expect compile error: N", "// expect
// runtime error: N"). Each one runs from source and again from the compiled
// file written for it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/compile_script.h"
#include "script/script_engine.h"
#include "script/script_interface.h"
#include "script/script_test_fixture.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace script_language_test {

namespace fs = std::filesystem;

struct Expectation {
  std::string output;
  int compileError = 0;
  int runtimeError = 0;
};

Expectation ReadExpectation(const fs::path& path) {
  Expectation e;
  std::ifstream in(path);
  std::string line;
  auto after = [&](const char* marker, std::string* rest) {
    const size_t at = line.find(marker);
    if (at == std::string::npos) return false;
    *rest = line.substr(at + std::strlen(marker));
    return true;
  };
  while (std::getline(in, line)) {
    std::string rest;
    if (after("// expect: ", &rest)) e.output += rest + "\n";
    else if (after("// expect compile error: ", &rest)) e.compileError = std::stoi(rest);
    else if (after("// expect runtime error: ", &rest)) e.runtimeError = std::stoi(rest);
  }
  return e;
}

std::vector<std::string> LanguageScripts() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(VORLAN_FIXTURES_DIR "/script/lang"))
    if (entry.path().extension() == ".kav") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What one script did: the compile's result and output, then main's.
struct Outcome {
  int compiled = 0;
  std::string compileText;
  int ran = 0;
  std::string runText;
};

Outcome RunScript(const std::string& path) {
  test::CaptureConsole console;
  ScriptEngine engine;
  Outcome o;
  if (!engine.Init(512)) return o;
  o.compiled = CompileScript(&engine, path.c_str(), 0);
  o.compileText = console.Text();
  if (!o.compiled) return o;
  console.Clear();
  ScriptValue result[1] = {};
  o.ran = CallScriptFunction(&engine, 0, 0, result);
  o.runText = console.Text();
  return o;
}

void Check(const Expectation& e, const Outcome& o) {
  if (e.compileError) {
    EXPECT_EQ(o.compiled, 0);
    EXPECT_EQ(o.compileText.rfind("Error: " + std::to_string(e.compileError) + " \n", 0), 0u) << o.compileText;
    return;
  }
  ASSERT_EQ(o.compiled, 1) << o.compileText;
  if (e.runtimeError) {
    EXPECT_EQ(o.ran, 0);
    const size_t at = o.runText.find("Runtime error: ");
    ASSERT_NE(at, std::string::npos) << o.runText;
    EXPECT_EQ(o.runText.substr(0, at), e.output);
    EXPECT_EQ(o.runText.substr(at).rfind("Runtime error: " + std::to_string(e.runtimeError) + " \n", 0), 0u)
        << o.runText;
    return;
  }
  EXPECT_EQ(o.ran, 1) << o.runText;
  EXPECT_EQ(o.runText, e.output);
}

class ScriptLanguage : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.Made()); }
  fs::path Source() const { return fs::path(VORLAN_FIXTURES_DIR "/script/lang") / (GetParam() + ".kav"); }
  test::TempFolder folder{"lang"};
  const std::string dir = folder.Root();
};

TEST_P(ScriptLanguage, FromSource) {
  Check(ReadExpectation(Source()), RunScript(Source().string()));
}

// The compiled file of a script behaves as its source, without line
// information in its runtime errors.
TEST_P(ScriptLanguage, FromCompiledFile) {
  const Expectation e = ReadExpectation(Source());
  if (e.compileError) return;
  const fs::path copy = fs::path(dir) / "p.kav";
  fs::copy_file(Source(), copy);
  {
    test::CaptureConsole console;
    ScriptEngine engine;
    ASSERT_EQ(engine.Init(512), 1);
    ASSERT_EQ(CompileScript(&engine, copy.c_str(), 1), 1) << console.Text();
  }
  fs::remove(copy);
  const Outcome o = RunScript((fs::path(dir) / "p.kab").string());
  Check(e, o);
  EXPECT_EQ(o.runText.find("in line"), std::string::npos) << o.runText;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptLanguage, ::testing::ValuesIn(LanguageScripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace script_language_test
}  // namespace
}  // namespace vorlan
