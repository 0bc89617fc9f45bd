#pragma once
// The program the render settings name to be started with every saved
// picture. The path travels inside documents, so a received scene could name
// any program: it is started only once the user has confirmed it, and a
// confirmed path is remembered in the registry store, so that later renders
// (batch renders included, where nobody can be asked) start it without asking.
#include <cstdint>

namespace vorlan {

class RenderProgress;
class RenderSettings;

// Starts the program with the picture's file name as its one argument. When
// the path is not confirmed yet: asks (askUser 1; No empties the settings'
// program path, so the render goes on without asking again) or leaves it
// (askUser 0). 1 when the program was started.
int32_t StartExternalProgram(RenderSettings* settings, const char* pictureName, int32_t askUser,
                             RenderProgress* progress);

// 1 when the path was confirmed before.
int32_t IsExternalProgramConfirmed(const char* program);
// Remembers the path as confirmed; 1, or 0 when the store cannot be written.
int32_t ConfirmExternalProgram(const char* program);

// What starts the program (RunProgram unless a test puts its own in; null puts
// RunProgram back); returns the old one.
using ProgramRunner = int32_t (*)(const char* program, const char* argument);
ProgramRunner SetProgramRunner(ProgramRunner runner);

}  // namespace vorlan
