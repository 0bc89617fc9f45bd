#pragma once
// The TIFF modules sharing the "tif" descriptor: the DIB level reads baseline
// strip pictures of either byte order and writes 8- and 24-bit DIBs; the
// bitmap level writes a bitmap with its first alpha channel. Each call works
// in a state of its own; callers hold the global lock.
#include <cstdint>

#include "platform/pictures/picture_format.h"

namespace vorlan {

class BitmapAdapter;

// Bitmap level, run first: kind 1, "tif", SaveBitmap; clears Identify and LoadDib. 1.
int32_t InitTiffBitmapModule(PictureFormat* descriptor, const PictureServices* services);
// DIB level, run second: kind 1, "tif", Identify, LoadDib, SaveDib. 1.
int32_t InitTiffModule(PictureFormat* descriptor, const PictureServices* services);
// The services handed to the inits, or null before they ran.
const PictureServices* TiffServices();

// 1 when the head starts with "II" or "MM" and the next word is 42 in either order.
int32_t IdentifyTiff(const uint8_t* head);
// 1 with the new DIB, -1 when reading fails, -4 without working memory.
int32_t LoadTiffDib(PictureFileRecord* record, uint8_t** dib);
// 1 when the file is a TIFF whose pictures are compressed in a way the reader
// has no decoder for (LZW, Deflate, JPEG, CCITT), else 0.
int32_t TiffCompressionUnsupported(const char* path);
// An 8-bit (palette) or 24-bit (RGB) DIB; the option is ignored. 1, -1 or -4.
int32_t SaveTiffDib(const char* path, const uint8_t* dib, int32_t option);
// 8 bits grey below 24 bits, else RGB, with the alpha channel as a fourth
// sample. 1, -1 or -4.
int32_t SaveTiffBitmap(const char* path, BitmapAdapter* adapter, int32_t option);

}  // namespace vorlan
