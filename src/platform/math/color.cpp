/*
 * Limits colour components and converts between RGB and HSV in place, with the hue as a fraction
 * of a full turn. Both conversions treat a saturation below 0.001 as grey, where the hue carries
 * no information.
 */
#include "platform/math/color.h"

#include <cmath>

namespace vorlan {

namespace {

float Clamp01(float v) {
  // Written as a negation because NaN fails each comparison and would slip past v < 0.
  if (!(v >= 0.0f)) return 0.0f;
  return v > 1.0f ? 1.0f : v;
}

}  // namespace

Vector& ClampColor(Vector& out, float r, float g, float b) {
  out = Vector(Clamp01(r), Clamp01(g), Clamp01(b));
  return out;
}

void RgbToHsv(Vector& colour) {
  float r = colour.x, g = colour.y, b = colour.z;
  float max = std::fmax(r, std::fmax(g, b));
  float min = std::fmin(r, std::fmin(g, b));
  // Black leaves here, before the division by max.
  if (!(max > 0.0f)) {
    colour = Vector();
    return;
  }
  float s = 1.0f - min / max;
  if (s < 0.001f) {
    colour = Vector(0.0f, 0.0f, min);
    return;
  }
  float range = max - min;
  float h;
  if (r == max) {
    h = (g - b) / range;
  } else if (g == max) {
    h = (b - r) / range + 2.0f;
  } else {
    h = (r - g) / range + 4.0f;
  }
  h /= 6.0f;
  // Magenta (1, 0, 1) gives -1 / 6, which becomes 5/6.
  if (h < 0.0f) h += 1.0f;
  colour = Vector(h, s, max);
}

void HsvToRgb(Vector& colour) {
  float h = colour.x, s = colour.y, v = colour.z;
  if (s < 0.001f) {
    colour = Vector(v, v, v);
    return;
  }
  // Hues outside 0 ... 1 are not meant to occur; wrapping them keeps the sector
  // index in range (and a NaN hue from becoming an undefined integer).
  if (!(h >= 0.0f && h < 1.0f)) h = std::isfinite(h) ? h - std::floor(h) : 0.0f;
  // A tiny negative hue such as -1e-9 rounds to exactly 1 when wrapped.
  if (h >= 1.0f) h = 0.0f;
  float h6 = 6.0f * h;
  int i = int(std::floor(h6));
  if (i > 5) i = 5;
  // Hue 0.75 gives h6 = 4.5, so sector 4 and f = 0.5.
  float f = h6 - float(i);
  float p = v * (1.0f - s);
  float q = v * (1.0f - s * f);
  float t = v * (1.0f - s * (1.0f - f));
  switch (i) {
    case 0: colour = Vector(v, t, p); break;
    case 1: colour = Vector(q, v, p); break;
    case 2: colour = Vector(p, v, t); break;
    case 3: colour = Vector(p, q, v); break;
    case 4: colour = Vector(t, p, v); break;
    default: colour = Vector(v, p, q); break;
  }
}

}  // namespace vorlan
