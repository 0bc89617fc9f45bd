#pragma once
// Per-picture values of render lights that depend on nothing but the light:
// the cone value of the illumination, the mean radius and decay normalisation
// of a visible-light volume, and the glow box of a lens light on the screen.
#include <cstdint>

#include "render/convert/render_light.h"

namespace vorlan {

// radius^2 for a parallel light, -cos(cone / 2) for a spot, else current.
float LightConeValue(uint8_t parallel, uint8_t spot, float radius, float coneAngle, float current);

// The mean radius of the decay mode's axes; other modes keep current.
double MeanDecayRadius(uint8_t decayMode, float rx, float ry, float rz, double current);

// The factor that makes the decay profile 1 / (1 + k t^2 / R^2) - 1 / (k + 1)
// over -R..R integrate to 1: (1/R) / (2 (atan(s)/s - 1/(k + 1))), s = sqrt(k).
double DecayNormalisation(double rate, double meanRadius);

// A lens light's glow box around its screen position: half-width a = 0.04 x
// width, half-height b = a x |vertical-to-horizontal scale ratio|.
struct LensGlowBox {
  double area = 0.0;  // samples; the line factor halved when fields are rendered
  int32_t hasRectangle = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
LensGlowBox LensGlowOnScreen(double x, double y, int32_t width, int32_t height, double scaleRatio, int32_t fields);

}  // namespace vorlan
