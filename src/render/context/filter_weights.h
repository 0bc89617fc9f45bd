#pragma once
// The antialiasing kernel the downsampling of sample rows works with: 16-bit
// weights and their integer sum, so that filtering stays in integers.
#include <cstdint>

namespace vorlan {

// The largest oversampling factor the render tables allow. Its kernel, 27 x 29
// weights, and its ring of 3 x 10 sample rows fit the fixed arrays below.
inline constexpr int32_t kMaxOversamplingFactor = 10;
inline constexpr int32_t kFilterTableSide = 30;

struct FilterWeights {
  // weights[row][column]: kernel row i + hy, column j + hx.
  int16_t weights[kFilterTableSide][kFilterTableSide];
  int32_t sum;
  int32_t columns;    // horizontal extent
  int32_t rows;       // vertical extent
  int32_t halfWidth;  // kernel column 0 lies this many samples left of a pixel's first
};

// The kernel of oversampling factor a (limited to 1 .. kMaxOversamplingFactor):
// a box over the pixel's own a x a samples, or a Gaussian over 2a-1 x 2a+1
// samples (3a-3 x 3a-1 above 3). The table is cleared first.
void MakeFilterWeights(int32_t factor, int32_t box, FilterWeights* out);

}  // namespace vorlan
