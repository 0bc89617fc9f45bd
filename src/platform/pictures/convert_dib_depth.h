#pragma once
// The bitmap's pixels as a DIB of the depth a picture or movie file is written at.
#include <cstdint>

namespace vorlan {

class Bitmap;

// Depth 0 an 8-bit grey DIB, 1, 2, 4 or 8 a palette of 2^depth colours chosen
// by ReduceColors with the option (a palette picture that uses only the first
// 2^depth entries keeps them, unless the option asks for the standard
// palette), 16 a 15-bit DIB, 24 a 24-bit one (the
// bitmap's own DIB when it has 24 bits); null for other depths and without
// memory. *allocated = 1 when the caller must MemFree the result.
uint8_t* ConvertDibDepth(Bitmap* bitmap, int32_t depth, int32_t option, int32_t* allocated);

}  // namespace vorlan
