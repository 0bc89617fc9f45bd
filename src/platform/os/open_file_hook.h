#pragma once
// Opening a file by the kind its file-type hook recognises belongs to the
// application object, which installs it here; the start file and handed-over
// paths come through this.
#include <cstdint>

namespace vorlan {

// Where a path to open comes from. Paths from the command line, a hand-over, the
// templates and "New.vlx" are data only: a script found there is never run.
enum : int32_t {
  OPEN_BY_USER = 0,
  OPEN_FROM_COMMAND_LINE = 1,
  OPEN_FROM_HAND_OVER = 2,
  OPEN_FROM_PROGRAM_FOLDER = 3,
};

// 1 when opened, else 0.
using OpenFileHook = int32_t (*)(const char* path, int32_t origin);
// Returns the old hook; null restores the default.
OpenFileHook SetOpenFileHook(OpenFileHook hook);

// Through the installed hook. Without one: 0 for an empty path or a missing
// file, and any other file is refused with "Unknown file format!".
int32_t OpenFileByType(const char* path, int32_t origin);

}  // namespace vorlan
