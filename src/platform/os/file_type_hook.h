#pragma once
// A registered file format: the record a kind-2 entry of the type registry
// points to. It lives in the platform layer because the picture and movie
// formats register theirs here; the scene's formats register the same record.
#include <cstdint>

namespace vorlan {

struct FileContext;
class ScriptEngine;

// Kinds of file formats.
enum : int32_t {
  FILE_KIND_PICTURE = 1,
  FILE_KIND_MOVIE = 2,
  FILE_KIND_SCENE = 3,
  FILE_KIND_PREFERENCES = 4,
  FILE_KIND_SCRIPT = 5,
  FILE_KIND_CATALOG = 6,
};

struct FileTypeHook {
  // Not 0 when the file is of this format; head holds the first 1024 bytes,
  // zero-filled beyond the file's end.
  using RecognizeFn = int32_t (*)(const char* path, const uint8_t* head, int32_t headLength,
                                  int32_t user);
  // Scene, preferences and catalog files: 0 or a negative file result. Picture
  // and movie entries take other arguments: they store them cast to these
  // types, and their callers cast them back. Script files use LoadScript below.
  using LoadFn = int32_t (*)(FileContext* context);
  using SaveFn = int32_t (*)(FileContext* context);

  int32_t kind = 0;
  void* aux = nullptr;  // picture hooks: their picture extension
  RecognizeFn Recognize = nullptr;
  LoadFn Load = nullptr;
  SaveFn Save = nullptr;  // null: the format cannot be written
  int32_t user = 0;       // handed to Recognize, copied into the context
  // Script files: (path, engine kind, 0) -> a resident engine that ran the
  // file's main, or null. Whether a file may run is the caller's question.
  using LoadScriptFn = ScriptEngine* (*)(const char* path, int32_t engineKind, int32_t reserved);
  LoadScriptFn LoadScript = nullptr;
};

}  // namespace vorlan
