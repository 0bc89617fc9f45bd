#pragma once
// The picture registry, the picture modules and the movie services as the
// bitmap sees them. They sit above the bitmap, so the registry installs them at
// start-up; an entry left null answers failure.
#include <cstdint>

namespace vorlan {

class Bitmap;
class MovieWriter;

struct PictureHooks {
  // Formats that load straight into a bitmap (with alpha channels): more than 0
  // on success, -1 cannot open, -2 missing, -3 no reader.
  int32_t (*loadBitmapFile)(Bitmap* bitmap, const char* path) = nullptr;
  // A file as a new DIB (MemAlloc block, the caller's afterwards) by content:
  // 1, -2 when the file does not exist, another negative code on failure.
  int32_t (*loadPictureDib)(const char* path, uint8_t** dib) = nullptr;
  // Frame number frame of a movie file into the bitmap (Bitmap::SetFromDib): 1 or 0.
  int32_t (*loadMovieFrame)(const char* path, int32_t frame, Bitmap* bitmap) = nullptr;
  // Picture formats 0 TIFF and 1 Targa with the first alpha channel: 1 or 0.
  int32_t (*saveBitmapFile)(Bitmap* bitmap, const char* path, int32_t format) = nullptr;
  // Any format at a depth, reduced with the option: 1 or 0.
  int32_t (*savePictureDib)(Bitmap* bitmap, const char* path, int32_t depth, int32_t option,
                            int32_t format) = nullptr;
  // The bitmap's pixels converted to a depth; *allocated = 1 when the caller
  // must MemFree the result. Null when it cannot convert.
  uint8_t* (*convertDibDepth)(Bitmap* bitmap, int32_t depth, int32_t option,
                              int32_t* allocated) = nullptr;
  // An RLE8 or RLE4 DIB of size bytes (info header onwards) as a new
  // uncompressed DIB, or null.
  uint8_t* (*rleDecode)(const uint8_t* dib, int32_t size) = nullptr;
  // JPEG data in memory as a new 24-bit DIB: 1, or a negative code.
  int32_t (*jpegDecode)(const uint8_t* data, int32_t size, uint8_t** dib) = nullptr;
  // A new, unopened movie writer, or null.
  MovieWriter* (*newMovieWriter)() = nullptr;
};

void SetPictureHooks(const PictureHooks& hooks);
const PictureHooks& GetPictureHooks();

}  // namespace vorlan
