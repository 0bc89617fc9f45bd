#pragma once
#include <cstdint>

namespace vorlan {

// Creates the next free "temp%i.tmp" (counting from temp0.tmp) exclusively in a
// private per-user folder (mode 0700) and writes its full path to out (1024 bytes).
// Returns the counter after the name taken (1 for temp0.tmp), or 0 on failure.
int32_t MakeTempName(char* out);

}  // namespace vorlan
