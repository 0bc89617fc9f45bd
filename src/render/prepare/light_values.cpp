/*
 * Turns plain light values into the numbers a picture needs, without touching a light record or
 * any shared state. The calls are independent, though DecayNormalisation divides by a radius such
 * as MeanDecayRadius answers. LensGlowOnScreen answers a clamped rectangle together with an
 * unclamped area.
 */
#include "render/prepare/light_values.h"

#include <algorithm>
#include <cmath>

namespace vorlan {

float LightConeValue(uint8_t parallel, uint8_t spot, float radius, float coneAngle, float current) {
  if (parallel) return radius * radius;
  if (spot) return -std::cos(coneAngle * 0.5f);
  return current;
}

double MeanDecayRadius(uint8_t decayMode, float rx, float ry, float rz, double current) {
  switch (decayMode) {
    case VISIBLE_LIGHT_XYZ_DECREASING:
      return (double(rx) + ry + rz) * 0.33333333;
    case VISIBLE_LIGHT_XY_DECREASING:
      return (double(rx) + ry) * 0.5;
    case VISIBLE_LIGHT_Z_DECREASING:
      return rz;
    default:
      return current;
  }
}

double DecayNormalisation(double rate, double meanRadius) {
  const double s = std::sqrt(rate);
  // Needs a rate above 0, since atan(s) / s would be 0 / 0 at zero.
  return (1.0 / meanRadius) / (2.0 * (std::atan(s) / s - 1.0 / (rate + 1.0)));
}

LensGlowBox LensGlowOnScreen(double x, double y, int32_t width, int32_t height, double scaleRatio, int32_t fields) {
  LensGlowBox glow;
  const double a = 0.04 * width;
  const double b = a * std::fabs(scaleRatio);
  if (x + a > 0.0 && x - a < width - 1 && y + b > 0.0 && y - b < height - 1) {
    glow.hasRectangle = 1;
    glow.x1 = std::clamp(int32_t(std::max(x - a, 0.0)), 0, width - 1);
    glow.y1 = std::clamp(int32_t(std::max(y - b, 0.0)), 0, height - 1);
    glow.x2 = std::clamp(int32_t(std::min(x + a, double(width - 1))), 0, width - 1);
    glow.y2 = std::clamp(int32_t(std::min(y + b, double(height - 1))), 0, height - 1);
  }
  // Counted from the unclamped box with both end columns: x = 100.5 and a = 25.6 give 126 - 74 + 1
  // = 53.
  const double columns = std::trunc(x + a) - std::trunc(x - a) + 1.0;
  double lines = std::trunc(y + b) - std::trunc(y - b) + 1.0;
  if (fields) lines = double(int64_t(lines) / 2);
  glow.area = columns * lines;
  return glow;
}

}  // namespace vorlan
