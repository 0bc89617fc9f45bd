#pragma once
#include <cstdint>

namespace vorlan {

// Creates the next free "temp%i.tmp" (counting from temp0.tmp) exclusively in a
// private per-user folder (mode 0700) and writes its full path to out (1024 bytes).
// The file is the caller's to delete. Names left by runs that ended early are
// stepped over in doubling steps. Returns the counter after the name taken (1
// for temp0.tmp), or 0 on failure.
int32_t MakeTempName(char* out);
// Room for a NextTempName name.
constexpr int32_t kTempNameBytes = 32;
// A name only, made and touched nowhere: the next "temp%i.tmp" of a process-wide
// running counter (from temp0.tmp), without a folder. Returns the counter after it.
int32_t NextTempName(char* out);
// Names MakeTempName tried in this process, for the tests.
int64_t GetTempNameWork();

}  // namespace vorlan
