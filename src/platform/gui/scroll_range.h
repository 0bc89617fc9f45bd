#pragma once
// Scroll bar ranges mapped onto at most 16384 steps.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kScrollSteps = 16384;

struct ScrollRange {
  float scale;  // 0 when the range fits the steps
  int32_t min, max;  // the bar's range, max inclusive
};

// The bar's range for a document range min..max; extent is the window's
// height (vertical) or width (horizontal).
ScrollRange MapScrollRange(int32_t min, int32_t max, int32_t extent);
// A position in document units as the bar shows it.
int32_t ScrollBarPosition(int32_t position, float scale);

}  // namespace vorlan
