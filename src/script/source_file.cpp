#include "script/source_file.h"

#include <cstdint>
#include <cstring>

#include "platform/os/file_table.h"
#include "script/script_engine.h"

namespace vorlan {

int32_t ScriptSourceFile::ReadChar() {
  if (!text || position >= length) return -1;
  const int32_t ch = static_cast<unsigned char>(text[position]);
  ++position;
  ++column;
  if (ch == '\r' || ch == '\n') {
    const int32_t pair = ch == '\r' ? '\n' : '\r';
    if (position < length && static_cast<unsigned char>(text[position]) == pair) ++position;
    column = 1;
    ++line;
    lineChanged = 1;
  }
  return ch;
}

int32_t OpenScriptSource(ScriptEngine* engine, const char* path, ScriptSourceFile* slot) {
  if (!engine || !path || !slot) return 0;
  const size_t pathLength = std::strlen(path);
  if (pathLength == 0 || pathLength >= sizeof slot->path) return 0;

  const FileHandle file = FileOpen(path, FILE_READ, 0);
  if (file == 0) return 0;
  const int32_t size = FileSize(file);
  if (size < 0 || size == INT32_MAX) {
    FileClose(file);
    return 0;
  }
  // One spare byte so that an empty file still gets a block.
  char* text = static_cast<char*>(engine->AllocMemory(size + 1));
  if (!text) {
    FileClose(file);
    return 0;
  }
  const int32_t got = size > 0 ? FileRead(file, text, size) : 0;
  if (FileClose(file) == 0 || got != size) {
    engine->FreeMemory(text);
    return 0;
  }

  slot->text = text;
  std::memcpy(slot->path, path, pathLength + 1);
  slot->length = size;
  slot->position = 0;
  slot->line = 1;
  slot->column = 1;
  slot->lineChanged = 1;
  return 1;
}

void CloseScriptSource(ScriptEngine* engine, ScriptSourceFile* slot) {
  if (!slot) return;
  if (engine && slot->text) engine->FreeMemory(slot->text);
  // The path stays: a runtime error names the file of the line it stopped at
  // (a plug-in stopped in an endless loop, say).
  char path[sizeof slot->path];
  std::memcpy(path, slot->path, sizeof path);
  std::memset(slot, 0, sizeof *slot);
  std::memcpy(slot->path, path, sizeof path);
}

}  // namespace vorlan
