#pragma once
// Name numbers: every distinct name gets a number, from 0 upward in order of
// first use, for the life of the process and shared by all engines. Compiled
// code, hooks and registrations refer to functions and members by them.
#include <cstdint>

namespace vorlan {

// Longest name kept in the table.
constexpr int kScriptNameLength = 63;

// The number of the name (case-sensitive); -1 for a null name or no memory.
int32_t InternScriptName(const char* name);
// The name of a number, or null (for listings and tests).
const char* ScriptNameOf(int32_t number);

// The numbers every engine's heap set-up interns first.
enum : int32_t {
  SCRIPT_NAME_MAIN = 0,
  SCRIPT_NAME_CONSTRUCTOR = 1,
  SCRIPT_NAME_FINALIZE = 2,
  SCRIPT_NAME_LAST_EXCEPTION = 3,
};

// Drops the whole table (teardown of the script system).
void FreeScriptNames();

}  // namespace vorlan
