#pragma once
// Shared pieces of the script engine's tests: a console that captures what
// scripts print, and an engine set up for one test.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/console.h"
#include "script/script_engine.h"
#include "script/script_state.h"

namespace vorlan::test {

class CaptureConsole : public Console {
 public:
  CaptureConsole() { old_ = SetConsole(this); }
  ~CaptureConsole() override { SetConsole(old_); }
  void Append(const char* text) override { text_ += text; }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  Console* old_ = nullptr;
  std::string text_;
};

inline ScriptValue Long(int32_t v) {
  ScriptValue x{};
  x.SetLong(v);
  return x;
}
inline ScriptValue Float(float v) {
  ScriptValue x{};
  x.SetFloat(v);
  return x;
}
inline ScriptValue Vec(float a, float b, float c) {
  ScriptValue x{};
  x.SetVector(a, b, c);
  return x;
}

class ScriptEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(engine.Init(64), 1); }
  void TearDown() override { engine.Free(); }
  ScriptState& State() { return *engine.state; }

  CaptureConsole console;
  ScriptEngine engine;
};

}  // namespace vorlan::test
