#pragma once
// The glow of a material's surface for the glow post effect.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

struct GlowParams {
  int32_t plainColor = 0;  // the glow's own colour, not the surface's
  Vector color;
  float inner = 0.0f;
  // Up to 10 and possibly 0: whoever divides by it must guard that.
  float outer = 0.0f;
  float radius = 0.0f;
};

}  // namespace vorlan
