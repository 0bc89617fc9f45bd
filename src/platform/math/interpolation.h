#pragma once
// The cubic segment with which animation interpolates: it starts at p1 (t = 0)
// with slope (p2 - p0) / 2 and ends at p2 (t = 1) with slope (p2 - p1) / 2.
#include "platform/math/vector.h"

namespace vorlan {

float InterpolateCubic(float t, float p0, float p1, float p2);
Vector& InterpolateCubicVector(Vector& out, float t, float p0x, float p0y, float p0z, float p1x,
                               float p1y, float p1z, float p2x, float p2y, float p2z);

}  // namespace vorlan
