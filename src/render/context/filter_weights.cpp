/*
 * Fills an integer filter kernel for one oversampling factor, with equal box weights or a
 * Gaussian, and totals the weights as they are stored.
 */
#include "render/context/filter_weights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorlan {

void MakeFilterWeights(int32_t factor, int32_t box, FilterWeights* out) {
  std::memset(out, 0, sizeof(*out));
  const int32_t a = std::clamp(factor, 1, kMaxOversamplingFactor);
  if (box) {
    out->columns = out->rows = a;
    for (int32_t i = 0; i < a; ++i) {
      for (int32_t j = 0; j < a; ++j) out->weights[i][j] = 1;
    }
    out->sum = a * a;
    return;
  }
  out->columns = a <= 3 ? 2 * a - 1 : 3 * a - 3;
  out->rows = a <= 3 ? 2 * a + 1 : 3 * a - 1;
  const int32_t hx = std::max(1, out->columns / 2);
  const int32_t hy = std::max(1, out->rows / 2);
  out->halfWidth = hx;
  for (int32_t i = -hy; i <= hy; ++i) {
    for (int32_t j = -hx; j <= hx; ++j) {
      // Truncating before adding keeps sum equal to what the table holds. At factor 2, hy is 2, so
      // row offset 1 gives exp(-0.475) x 10000, stored as 6218.
      const double w = std::exp(-1.9 * i * i / (hy * hy)) * std::exp(-1.9 * j * j / (hx * hx)) * 10000.0;
      out->weights[i + hy][j + hx] = int16_t(w);
      out->sum += int16_t(w);
    }
  }
}

}  // namespace vorlan
