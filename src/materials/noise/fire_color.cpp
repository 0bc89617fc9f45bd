#include "materials/noise/fire_color.h"

#include <cstdint>

#include "materials/noise/fire_palette.h"
#include "platform/math/vector.h"

namespace vorlan {

Vector* FireColor(Vector* out, float x) {
  const float position = x * 255.0f;
  // The entry is the truncated position, so -1 < position < 256 selects one.
  if (!(position > -1.0f && position < 256.0f)) {
    *out = Vector();
    return out;
  }
  const int32_t k = int32_t(position);
  const float scale = 1.0f / 255.0f;
  *out = Vector(kFireRed[k] * scale, kFireGreen[k] * scale, kFireBlue[k] * scale);
  return out;
}

}  // namespace vorlan
