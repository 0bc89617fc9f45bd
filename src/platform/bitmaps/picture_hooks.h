#pragma once
// The picture registry, the picture modules and the movie services as the
// bitmap sees them. They sit above the bitmap, so the registry installs them at
// start-up; a hook left unset answers failure.
#include <cstdint>

#include "platform/os/hook.h"

namespace vorlan {

class Bitmap;
class MovieWriter;

struct PictureHooks {
  // Formats that load straight into a bitmap (with alpha channels): more than 0
  // on success, -1 cannot open, -2 missing, -3 no reader.
  Hook<int32_t (*)(Bitmap* bitmap, const char* path)> loadBitmapFile;
  // A file as a new DIB (MemAlloc block, the caller's afterwards) by content:
  // 1, -2 when the file does not exist, another negative code on failure.
  Hook<int32_t (*)(const char* path, uint8_t** dib)> loadPictureDib;
  // Frame number frame of a movie file into the bitmap (Bitmap::SetFromDib): 1 or 0.
  Hook<int32_t (*)(const char* path, int32_t frame, Bitmap* bitmap)> loadMovieFrame;
  // Picture formats 0 TIFF and 1 Targa with the first alpha channel: 1 or 0.
  Hook<int32_t (*)(Bitmap* bitmap, const char* path, int32_t format)> saveBitmapFile;
  // Any format at a depth, reduced with the option: 1 or 0.
  Hook<int32_t (*)(Bitmap* bitmap, const char* path, int32_t depth, int32_t option, int32_t format)>
      savePictureDib;
  // The bitmap's pixels converted to a depth; *allocated = 1 when the caller
  // must MemFree the result. Null when it cannot convert.
  Hook<uint8_t* (*)(Bitmap* bitmap, int32_t depth, int32_t option, int32_t* allocated)>
      convertDibDepth;
  // An RLE8 or RLE4 DIB of size bytes (info header onwards) as a new
  // uncompressed DIB, or null.
  Hook<uint8_t* (*)(const uint8_t* dib, int32_t size)> rleDecode;
  // JPEG data in memory as a new 24-bit DIB: 1, or a negative code.
  Hook<int32_t (*)(const uint8_t* data, int32_t size, uint8_t** dib)> jpegDecode;
  // A new, unopened movie writer, or null.
  Hook<MovieWriter* (*)()> newMovieWriter;
};

PictureHooks& GetPictureHooks();

}  // namespace vorlan
