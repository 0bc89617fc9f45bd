#pragma once
// A real engine, a temporary folder for source files and a captured console,
// for the lexer and compiled-file tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "script/lexer.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_state.h"
#include "script/script_test_fixture.h"
#include "temp_folder.h"

namespace vorlan::lexer_test {

struct Token {
  int32_t code;
  int32_t value;
  std::string text;
  int32_t line;
};

class LexerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(engine.Init(256), 1);
    state = engine.state;
    ASSERT_TRUE(folder.Made());
  }

  void TearDown() override {
    CloseAll();
    lexer.FreeStream();
    engine.Free();
  }

  // Writes a file below the temporary folder; answers its full path.
  std::string WriteFile(const std::string& name, const std::string& content) {
    const std::filesystem::path path = std::filesystem::path(dir) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
    return path.string();
  }

  void CloseAll() {
    while (state && state->currentSource > 0) lexer.PopFile();
  }

  // Opens the main file in the given mode and pulls tokens up to the end of
  // input; answers 0, or the code the scan unwound with (the handle has it).
  int32_t Pull(const std::string& path, int32_t mode, std::vector<Token>* tokens) {
    lexer.Init(state, mode);
    if (!lexer.PushFile(path.c_str())) return -1;
    const int32_t code = ScriptBoundary([&] {
      for (;;) {
        const int32_t token = lexer.NextToken();
        const ScriptSourceFile& current = state->sources[state->currentSource];
        if (tokens) tokens->push_back({token, lexer.value, lexer.text, current.line});
        if (token == TOKEN_EOF) break;
      }
    });
    CloseAll();
    return code == 0 ? 0 : engine.errorCode;
  }

  int32_t ScanSource(const std::string& source, std::vector<Token>* tokens) {
    return Pull(WriteFile("main.kav", source), LEXER_SCAN, tokens);
  }

  // Counting pass, then recording pass, over the same main file.
  int32_t Record(const std::string& path) {
    const int32_t counted = Pull(path, LEXER_COUNT, nullptr);
    if (counted != 0) return counted;
    return Pull(path, LEXER_RECORD, nullptr);
  }

  // Replays the lexer's stream as it stands.
  std::vector<Token> Replay() {
    std::vector<Token> tokens;
    ScriptBoundary([&] {
      for (int guard = 0; guard < 1000000; ++guard) {
        const int32_t token = lexer.NextToken();
        tokens.push_back({token, lexer.value, lexer.text, 0});
        if (token == TOKEN_EOF) break;
      }
    });
    return tokens;
  }

  // Same codes, and the same values and texts where the token has them.
  static void ExpectSameTokens(const std::vector<Token>& replayed, const std::vector<Token>& scanned) {
    ASSERT_EQ(replayed.size(), scanned.size());
    for (size_t i = 0; i < scanned.size(); ++i) {
      const int32_t code = scanned[i].code;
      EXPECT_EQ(replayed[i].code, code) << i;
      if (code == TOKEN_INTEGER || code == TOKEN_FLOAT) {
        EXPECT_EQ(replayed[i].value, scanned[i].value) << i;
      }
      if (code == TOKEN_STRING || code == TOKEN_IDENT) {
        EXPECT_EQ(replayed[i].text, scanned[i].text) << i;
      }
    }
  }

  ScriptEngine engine;
  ScriptState* state = nullptr;
  ScriptLexer lexer{};
  test::TempFolder folder{"lexer"};
  const std::string dir = folder.Root();
  test::CaptureConsole console;
};

}  // namespace vorlan::lexer_test
