/*
 * Maps document ranges onto bar steps; the scale the first function returns is the divisor the
 * second one needs.
 */
#include "platform/gui/scroll_range.h"

namespace vorlan {

ScrollRange MapScrollRange(int32_t min, int32_t max, int32_t extent) {
  if (max <= kScrollSteps) return {0.0f, max > 0 ? min : 0, max > 0 ? max - 1 : 0};
  const float scale = float(max) / float(kScrollSteps);
  return {scale, int32_t(float(min) / scale), extent + kScrollSteps - 1};
}

int32_t ScrollBarPosition(int32_t position, float scale) {
  // Scale 0 marks an unscaled range and must not divide.
  return scale != 0.0f ? int32_t(float(position) / scale) : position;
}

}  // namespace vorlan
