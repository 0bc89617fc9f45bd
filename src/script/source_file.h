#pragma once
// One open Kavrin source file of an engine: the main file or a nested include,
// read whole into the engine's private memory.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

// Longest full path of a source file, with the terminator.
constexpr int kScriptSourcePath = 1024;

struct ScriptSourceFile {
  char* text;       // the whole file, not terminated; null when the slot is free
  char path[kScriptSourcePath];
  int32_t length;   // bytes of text
  int32_t position; // next byte to read
  int32_t line;     // from 1
  int32_t column;   // from 1; back to 1 at a line end
  int32_t lineChanged;  // set at a line end and on opening; the compiler clears it

  // The next byte as 0-255, or -1 at the end. CR, LF, CR LF and LF CR each end
  // one line, so files from any system count lines alike.
  int32_t ReadChar();
};

// Reads the file at path into a new block of the engine's private memory and
// fills the slot (position 0, line 1, column 1, line changed). 1, or 0 with the
// slot untouched and nothing allocated.
int32_t OpenScriptSource(ScriptEngine* engine, const char* path, ScriptSourceFile* slot);
// Frees the slot's text and clears the slot.
void CloseScriptSource(ScriptEngine* engine, ScriptSourceFile* slot);

}  // namespace vorlan
