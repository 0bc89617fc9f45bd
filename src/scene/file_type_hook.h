#pragma once
// A registered file format: the record a kind-2 entry of the type registry points to.
#include <cstdint>

#include "scene/file_result.h"

namespace vorlan {

struct FileContext;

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
  using LoadFn = FileResult (*)(FileContext* context);
  using SaveFn = FileResult (*)(FileContext* context);

  int32_t kind = 0;
  void* aux = nullptr;  // picture hooks: their picture extension
  RecognizeFn Recognize = nullptr;
  LoadFn Load = nullptr;
  SaveFn Save = nullptr;  // null: the format cannot be written
  int32_t user = 0;       // handed to Recognize, copied into the context
};

}  // namespace vorlan
