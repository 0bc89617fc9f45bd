#pragma once
// Colour of the fire ramp at x in 0..1: black, red, orange, yellow, white.
// Values outside the ramp, and values that are not finite, are black.

namespace vorlan {

struct Vector;

Vector* FireColor(Vector* out, float x);

}  // namespace vorlan
