#pragma once
// Truevision Targa pictures. Two modules share the "tga" descriptor: the
// bitmap-level one reads and writes 24- and 32-bit pictures with their alpha
// channel through a BitmapAdapter; the DIB-level one identifies every accepted
// kind (colour-mapped, true-colour, greyscale, plain or run-length encoded,
// 8 to 32 bits), reads it into a DIB and writes 8-, 16-, 24- and 32-bit DIBs.
#include <cstdint>

#include "platform/pictures/picture_format.h"

namespace vorlan {

int32_t InitTgaBitmapModule(PictureFormat* descriptor, const PictureServices* services);
int32_t InitTgaModule(PictureFormat* descriptor, const PictureServices* services);

int32_t IdentifyTga(const uint8_t* head);
// 1; -1 a header we do not read, -2 cannot open, -3 fewer than 3 bytes per
// pixel (left to the DIB-level reader), -4 no memory or no bitmap.
int32_t LoadTgaBitmap(const char* path, BitmapAdapter* adapter);
// 1; -1 depth below 24, cannot create or write (nothing is left behind), -4 no memory.
int32_t SaveTgaBitmap(const char* path, BitmapAdapter* adapter, int32_t option);
// 1; -1 a header we do not read, -2 cannot open, -4 no memory.
int32_t LoadTgaDib(PictureFileRecord* record, uint8_t** dib);
// 1, or -1 when the depth has no Targa form or the file cannot be written.
int32_t SaveTgaDib(const char* path, const uint8_t* dib, int32_t option);

}  // namespace vorlan
