#pragma once
// Reduction of a 24-bit picture to 8 bits with a palette of n colours. Colours
// are counted in a histogram of 32768 cells of 15 bits each (5 bits per
// component), so choosing the palette and finding the nearest entries run per
// occupied cell, not per pixel.
#include <cstdint>

namespace vorlan {

// Options of ReduceColors.
enum : int32_t {
  REDUCE_MEDIAN_CUT = 1,
  REDUCE_STANDARD_PALETTE = 2,  // median cut wins when both are set
  REDUCE_ERROR_DIFFUSION = 4,   // neither of the first two: the most popular colours
};

inline constexpr int32_t kHistogramCells = 32768;

// Cell of a colour: (red / 8) x 1024 + (green / 8) x 32 + blue / 8.
inline int32_t HistogramCell(int32_t red, int32_t green, int32_t blue) {
  return (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
}

// A new 8-bit DIB with n colours used (1..256); the source stays unchanged.
// Null for a source of another depth, a bad n or without memory.
uint8_t* ReduceColors(const uint8_t* dib, int32_t colors, int32_t options);

// Appends to palette (blue, green, red, 0 entries, *used of them filled) the
// colours of the box r0..r1, g0..g1, b0..b1 of the cell cube, which holds count
// pixels, with at most n entries. Never writes beyond entry capacity - 1.
void MedianCut(const int32_t* histogram, uint8_t* palette, int32_t* used, int32_t capacity,
               int32_t r0, int32_t r1, int32_t g0, int32_t g1, int32_t b0, int32_t b1,
               int32_t n, int64_t count);

}  // namespace vorlan
