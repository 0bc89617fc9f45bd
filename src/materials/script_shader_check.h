#pragma once
// A texture name in a document may name any script file, and binding would run it
// with the whole script API at every render. A script may run as a shader only
// from below the program folder (the plug-in folder lies there) or a texture
// search path, judged by its real path; anything else needs the user's consent,
// asked once per file for the rest of the run.
#include <cstdint>

namespace vorlan {

// 1 when the script file may run as a shader, 0 when not (refused, or the file
// has no real path).
int32_t MayRunScriptShader(const char* path);
// 1 when the real path lies below the program folder or a search path.
int32_t IsTrustedScriptLocation(const char* path);
// Forgets the answers given so far (tests).
void ForgetScriptShaderAnswers();

}  // namespace vorlan
