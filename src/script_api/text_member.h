#pragma once
// A member of a value record that holds a text: a new script string each time
// it is filled.
#include <cstring>

#include "script/script_interface.h"
#include "script/script_value.h"

namespace vorlan {

// The cell := a new string holding the text; false when it cannot be made.
inline bool SetTextMember(ScriptEngine* engine, ScriptValue* cell, const char* text) {
  const auto length = int32_t(std::strlen(text));
  ScriptStringBlock* block = NewScriptString(engine, length);
  if (block == nullptr) return false;
  std::memcpy(block->text, text, size_t(length));
  *cell = ScriptValue{};
  cell->SetString(block);
  return true;
}

}  // namespace vorlan
