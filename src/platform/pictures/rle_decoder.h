#pragma once
// The RLE8 and RLE4 compressions of BMP files and built-in pictures.
#include <cstdint>

#include "platform/pictures/picture_format.h"

namespace vorlan {

// An RLE8 (8 bits) or RLE4 (4 bits) DIB of size bytes from its info header on
// (header, palette, compressed data) to a new uncompressed DIB with 2^bit count
// palette entries, or null. Rows stay bottom row first; what the data does not
// reach stays index 0, and nothing is written past the new DIB.
uint8_t* RleDecodeWith(const PictureServices* services, const uint8_t* dib, int32_t size);

}  // namespace vorlan
