#pragma once
// JPEG pictures held in memory, as the own file format stores them. Both take
// the global lock around the JPEG module, which is not re-entrant.
#include <cstdint>

namespace vorlan {

class Bitmap;

// Memory tag of the block SaveJpegToMemory hands out.
inline constexpr int32_t kTagJpegMemory = 12004;

// JPEG data of size bytes as a new 24-bit DIB (MemFree): 1, or -1.
int32_t DecodeJpegDib(const uint8_t* data, int32_t size, uint8_t** dib);
// A new bitmap holding the decoded picture (delete), or null.
Bitmap* LoadJpegBitmap(const uint8_t* data, int32_t size);
// The bitmap's 24-bit picture encoded at quality 75 into a block as large as
// its DIB (MemFree); *size first holds the block's size, then the bytes
// written. Null when it cannot be encoded or does not fit.
uint8_t* SaveJpegToMemory(Bitmap* bitmap, int32_t* size);

}  // namespace vorlan
