#pragma once
// Colours are Vectors with components from 0 to 1: (r, g, b) or (h, s, v).
#include "platform/math/vector.h"

namespace vorlan {

// Each component limited to 0 ... 1; anything not >= 0 (NaN too) becomes 0.
Vector& ClampColor(Vector& out, float r, float g, float b);
// In place. A saturation below 0.001 counts as grey.
void RgbToHsv(Vector& colour);
void HsvToRgb(Vector& colour);

}  // namespace vorlan
