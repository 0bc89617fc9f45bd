#pragma once
// JPEG pictures through the IJG library: JFIF, Exif and Adobe files and JPEG
// data in memory to 24-bit DIBs, and 24-bit DIBs to baseline JPEG files or
// memory blocks. Library objects are made per call; callers hold the global
// lock, as every picture module is used under it.
#include <cstdint>

#include "platform/pictures/picture_format.h"

namespace vorlan {

int32_t InitJpegModule(PictureFormat* descriptor, const PictureServices* services);
// Start of image followed by any marker (FF D8 FF xx).
int32_t IdentifyJpeg(const uint8_t* head);
// 1 with the new DIB, or -1.
int32_t LoadJpegDib(PictureFileRecord* record, uint8_t** dib);
// quality 1..100: 1, or -1 (the previous file stays).
int32_t SaveJpegDib(const char* path, const uint8_t* dib, int32_t quality);

// From data (size bytes) when given, else from the file at path: 1 with the
// new 24-bit DIB, or -1. Data that ends early is completed with an end-of-image
// marker (a warning, no failure), as a short file is.
int32_t JpegDecompress(const char* path, uint8_t** dib, const uint8_t* data, int32_t size);
// Into block when given (*size in: its size, out: the bytes written; a block
// too small fails and nothing is written past it), else into the file at path.
// 1, or -1; only 24-bit DIBs are encoded.
int32_t JpegCompress(const char* path, const uint8_t* dib, int32_t quality, uint8_t* block,
                     int32_t* size);

}  // namespace vorlan
