#include "geometry/magnet/magnet_falloff.h"

#include <cmath>
#include <numbers>

namespace vorlan {

namespace {

// exp(-3): the bell reaches 0 at the radius.
constexpr double kBellFloor = 0.049787068;

}  // namespace

double MagnetFalloff(double x, int32_t function) {
  switch (function) {
    case MAGNET_LINEAR:
      return 1.0 - std::fabs(x);
    case MAGNET_PARABOLA:
      return 1.0 - x * x;
    case MAGNET_BELL:
      return std::exp(-3.0 * x * x) - kBellFloor;
    case MAGNET_CIRCLE:
      // Beyond the radius the circle has no height rather than a NaN.
      return std::sqrt(std::fmax(0.0, 1.0 - x * x));
    case MAGNET_NEEDLE:
      return 0.1725 / (std::fabs(x) + 0.15) - 0.15;
    case MAGNET_WAVE1:
      return std::cos(6.5 * std::numbers::pi * x);
    case MAGNET_WAVE2:
      return std::cos(8.0 * std::numbers::pi * x) * (1.0 - std::fabs(x));
    default:
      return 1.0;
  }
}

}  // namespace vorlan
