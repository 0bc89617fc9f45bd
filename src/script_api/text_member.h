#pragma once
// A member of a value record that holds a text: a new script string each time
// it is filled.
#include <cstdint>
#include <cstring>

#include "script/script_interface.h"
#include "script/script_value.h"

namespace vorlan {

// Member index of owner := a new string holding the text, cut to at most
// limit characters (a fixed field need not be terminated); false when it
// cannot be made or the owner has no such member. The cell is looked up only
// after the string is made: making it may collect, and the collector slides
// the owner's block to another place (owner itself, a stack cell, follows).
inline bool SetTextMember(ScriptEngine* engine, const ScriptValue& owner, int32_t index, const char* text,
                          int32_t limit = INT32_MAX) {
  const auto length = int32_t(strnlen(text, size_t(limit)));
  ScriptStringBlock* block = NewScriptString(engine, length);
  if (block == nullptr) return false;
  std::memcpy(block->text, text, size_t(length));
  ScriptValue* cell = owner.GetMember(index);
  if (cell == nullptr) return false;
  *cell = ScriptValue{};
  cell->SetString(block);
  return true;
}

}  // namespace vorlan
