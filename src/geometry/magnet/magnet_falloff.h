#pragma once
// The weight with which the magnet pulls a point at distance x (0..1 of the
// radius) from the grabbed one.
#include <cstdint>

namespace vorlan {

enum MagnetFunction : int32_t {
  MAGNET_CONSTANT,
  MAGNET_LINEAR,
  MAGNET_PARABOLA,
  MAGNET_BELL,
  MAGNET_CIRCLE,
  MAGNET_NEEDLE,
  MAGNET_WAVE1,
  MAGNET_WAVE2,
};

// Unknown functions weigh 1 everywhere.
double MagnetFalloff(double x, int32_t function);

}  // namespace vorlan
