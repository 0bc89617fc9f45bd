/*
 * Computes progress values and the coloured stripes that show them, with no window involved. A
 * percentage yields a filled and an empty part, a spinner phase yields moving stripes, and other
 * negative values yield none.
 */
#include "platform/gui/status_line.h"

#include <algorithm>

namespace vorlan {
namespace {
constexpr int32_t kStripeWidth = 25;
constexpr int32_t kLightBlue = 6;
constexpr int32_t kDarkBlue = 16;
constexpr int32_t kGrey = 3;
}  // namespace

int32_t LimitProgress(int32_t percent) { return percent < 0 ? -1 : std::min(percent, 100); }

int32_t NextSpinnerPhase(int32_t progress) {
  if (progress < kSpinnerFirst || progress > kSpinnerLast) return kSpinnerFirst + 1;
  return progress + 1 > kSpinnerLast ? kSpinnerFirst : progress + 1;
}

std::vector<BarStripe> BarStripes(int32_t progress) {
  std::vector<BarStripe> stripes;
  auto add = [&stripes](int32_t left, int32_t right, int32_t color) {
    left = std::max(left, kBarLeft);
    right = std::min(right, kBarRight);
    if (left < right) stripes.push_back({left, right, color});
  };
  if (progress >= 0) {
    const int32_t p = std::min(progress, 100);
    // The bar is 100 pixels wide, so a percent is a pixel: 30 fills 4..34 and leaves 34..104 grey.
    // At 0 or 100 the empty part is dropped by add.
    add(kBarLeft, kBarLeft + p, kDarkBlue);
    add(kBarLeft + p, kBarRight, kGrey);
  } else if (progress >= kSpinnerFirst && progress <= kSpinnerLast) {
    // Stripes move one pixel right per phase.
    const int32_t k = progress - kSpinnerFirst;
    for (int32_t n = 0; n < 4; ++n) {
      // Each pair spans 50 pixels, as many as there are phases, so the wrap from the last phase to
      // the first is one more pixel of movement. At k = 0 the visible stripes start at 4, 29, 54
      // and 79; those outside the bar are clipped away.
      add(k - 46 + 50 * n, k - 46 + 50 * n + kStripeWidth, kLightBlue);
      add(k - 21 + 50 * n, k - 21 + 50 * n + kStripeWidth, kDarkBlue);
    }
  }
  return stripes;
}

}  // namespace vorlan
