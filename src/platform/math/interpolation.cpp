/*
 * Evaluates one cubic segment for a float, and per component for a vector.
 */
#include "platform/math/interpolation.h"

namespace vorlan {

float InterpolateCubic(float t, float p0, float p1, float p2) {
  float a = 1.5f * p1 - 0.5f * p0 - p2;
  float b = p0 - 2.5f * p1 + 1.5f * p2;
  float c = (p2 - p0) * 0.5f;
  // Horner form; at t = 1, a + b + c leaves p2 - p1, so the sum is p2.
  return ((a * t + b) * t + c) * t + p1;
}

Vector& InterpolateCubicVector(Vector& out, float t, float p0x, float p0y, float p0z, float p1x,
                               float p1y, float p1z, float p2x, float p2y, float p2z) {
  out = Vector(InterpolateCubic(t, p0x, p1x, p2x), InterpolateCubic(t, p0y, p1y, p2y),
               InterpolateCubic(t, p0z, p1z, p2z));
  return out;
}

}  // namespace vorlan
