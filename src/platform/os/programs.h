#pragma once
// Starting other programs and opening documents. Nothing here builds a shell command.
#include <cstdint>

namespace vorlan {

// Starts the program with the argument as one argument; 1 when it started, else 0.
int32_t RunProgram(const char* program, const char* argument);
// Opens the file with the desktop's associated program, under the wait cursor,
// or hands it to the stand-in opener when one is installed.
void OpenWithShell(const char* file);
// Tests install a stand-in so that no viewer or player ever starts; null puts
// the desktop's opener back. Answers the opener installed before.
using ShellOpener = void (*)(const char* file);
ShellOpener SetShellOpener(ShellOpener opener);

}  // namespace vorlan
