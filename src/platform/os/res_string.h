#pragma once
// Messages from the program's string table, looked up by id. '|' in a message
// means a line break and becomes a carriage return.
#include <cstdint>

namespace vorlan {

// Size of a message buffer, terminator included (entries hold at most 255 characters).
constexpr int32_t kResStringSize = 256;

// The entry in one static buffer that the next call overwrites (GUI thread only);
// a missing id gives "String not found".
const char* GetResString(int32_t id);
// The same into the caller's buffer of kResStringSize bytes: 1, or 0 when the id
// is missing (the buffer then holds "String not found").
int32_t LoadResString(int32_t id, char* buffer);
// The raw entry as compiled in ('|' kept), or null when missing.
const char* FindResString(int32_t id);

const char* GetDegreeSign();   // "\xB0" (one character, 176)
const char* GetPercentSign();  // "%"

}  // namespace vorlan
