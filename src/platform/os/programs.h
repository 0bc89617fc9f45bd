#pragma once
// Starting other programs and opening documents. Nothing here builds a shell command.
#include <cstdint>

namespace vorlan {

// Starts the program with the argument as one argument; 1 when it started, else 0.
int32_t RunProgram(const char* program, const char* argument);
// Opens the file with the desktop's associated program, under the wait cursor.
void OpenWithShell(const char* file);

}  // namespace vorlan
