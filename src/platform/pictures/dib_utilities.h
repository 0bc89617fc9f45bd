#pragma once
// The DIB operations the picture modules share through the services table.
// Sizes come from files, so they are computed in 64 bits and every block is
// refused beyond kMaxDibBytes; every result is a new block the caller frees
// with MemFree.
#include <cstdint>

namespace vorlan {

// Memory tag of the blocks the picture services hand out.
inline constexpr int32_t kTagPictureServices = 12003;
// Resolution written into new headers: 75 dots per inch.
inline constexpr int32_t kDibPixelsPerMetre = 2953;

// A cleared block of the services (MemAllocRaw, tag 12003), or null.
void* PictureAlloc(int32_t size);
// Frees *block and clears the pointer.
void PictureFree(void** block);

// Colours used is the count given for bit counts up to 8, else 0.
void DibInitHeaderEx(uint8_t* header, int32_t width, int32_t height, int32_t bitCount,
                     int32_t colors);
// A cleared block with its header filled (black palette, black pixels); null
// for a negative width or height, a bit count outside 1..32, a colour count
// outside 0..256 or a block beyond kMaxDibBytes.
uint8_t* DibCreate(int32_t width, int32_t height, int32_t bitCount, int32_t colors);
// Colours used, or 2^bit count below 16 bits when that field is 0, else none.
int32_t DibPaletteCount(const uint8_t* header);
uint8_t* DibPixelData(uint8_t* header);
// (bit count x width + 31) / 32 x 4; 0 when the header's sizes are negative or
// the row would not fit into kMaxDibBytes.
int32_t DibRowSize(const uint8_t* header);
// Header, palette and rows; 0 for a header whose block would be negative in
// any size or beyond kMaxDibBytes.
int32_t DibTotalSize(const uint8_t* header);
// Byte-for-byte copy of DibTotalSize bytes, or null.
uint8_t* DibCopy(const uint8_t* dib);
// 24-bit DIB to 8 bits with a 256-entry grey ramp; null for other depths.
uint8_t* DibToGrey(const uint8_t* dib);
// 24-bit DIB to 5-5-5 words without palette; null for other depths.
uint8_t* DibTo15Bit(const uint8_t* dib);

}  // namespace vorlan
