#pragma once
// Rounding helpers for snapping values to a grid step.

namespace vorlan {

// The whole part towards zero.
float TruncReal(float x);
// The nearest multiple of the step, halves away from zero. A step of 0 (or one
// that is not finite) leaves the value alone.
void SnapToStep(float& value, float step);

}  // namespace vorlan
