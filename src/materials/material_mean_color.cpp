/*
 * Adds up the colours that a material reports for four of its channels and limits each component
 * of the sum.
 */
#include "materials/material_mean_color.h"

#include <algorithm>

#include "platform/math/vector.h"
#include "scene/material.h"

namespace vorlan {

Vector* MaterialMeanColor(Vector* out, Material* material) {
  if (!material) {
    out->Fill(1.0f);
    return out;
  }
  out->Fill(0.0f);
  for (int32_t channel : {0, 1, 4, 5}) {
    Vector color;
    material->GetChannelColor(&color, channel);
    out->Add(color);
  }
  // Only the finished sum is clamped: 0.7 and 0.6 give 1.
  out->x = std::clamp(out->x, 0.0f, 1.0f);
  out->y = std::clamp(out->y, 0.0f, 1.0f);
  out->z = std::clamp(out->z, 0.0f, 1.0f);
  return out;
}

}  // namespace vorlan
