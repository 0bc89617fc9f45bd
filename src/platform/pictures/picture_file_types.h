#pragma once
// The picture and movie file types in the type registry, so that the document
// layer finds pictures and movies like any other file. Their Load and Save
// entries take a bitmap rather than a file context; they are stored cast to
// the record's entry types, and the functions here call them with their own.
#include <cstdint>

#include "platform/os/file_type_hook.h"

namespace vorlan {

class Bitmap;
class TypeTable;

inline constexpr int32_t kPictureFileTypeCount = 6;

// What a movie hook's Save is handed, one step at a time.
enum : int32_t { MOVIE_SAVE_OPEN = 1, MOVIE_SAVE_FRAME = 2, MOVIE_SAVE_CLOSE = 3 };
struct MovieSaveRequest {
  int32_t step = 0;
  const char* path = nullptr;
  void* compressorSettings = nullptr;
  int32_t codec = 0;
  int32_t rate = 0;
};

using PictureLoadFn = int32_t (*)(Bitmap* bitmap, const char* path, int32_t frame);
using PictureSaveFn = int32_t (*)(Bitmap* bitmap, const char* path);
using MovieSaveFn = int32_t (*)(Bitmap* bitmap, const MovieSaveRequest* request);

// The six hooks, in registration order: avi, iff, tif, bmp, tga, jpg.
const FileTypeHook* PictureFileTypes();

// Registers each hook not yet in the table as kind 2 under the smallest free
// id; nothing else is registered before them at start-up, so they get 1 to 6.
// 1, or 0 when the table refuses one.
int32_t RegisterPictureFileTypes();
int32_t RegisterPictureFileTypes(TypeTable& table);

// Bitmap::Load through a picture or movie hook: 1, 0 or -2; -1 for another kind.
int32_t LoadThroughPictureHook(const FileTypeHook& hook, Bitmap* bitmap, const char* path,
                               int32_t frame);
// A picture hook's save at 24 bits: 0, or -8 when nothing was written; -1 for
// another kind.
int32_t SaveThroughPictureHook(const FileTypeHook& hook, Bitmap* bitmap, const char* path);
// A movie hook's step: 0, -8 when it failed, -1 for an unknown step or kind.
int32_t SaveThroughMovieHook(const FileTypeHook& hook, Bitmap* bitmap,
                             const MovieSaveRequest* request);

}  // namespace vorlan
