#include "platform/math/snap_to_step.h"

#include <cmath>

namespace vorlan {

float TruncReal(float x) {
  return x >= 0.0f ? std::floor(x) : std::ceil(x);
}

void SnapToStep(float& value, float step) {
  // A zero grid step would turn every snapped coordinate into NaN.
  if (step == 0.0f || !std::isfinite(step)) return;
  float q = value / step;
  value = step * TruncReal(value >= 0.0f ? q + 0.5f : q - 0.5f);
}

}  // namespace vorlan
