#pragma once
// The function plots of the Deform dialog.
#include <cstdint>

namespace vorlan {

class Bitmap;
struct DeformSettings;

// The first (which 1) or second (which 0) function over 0..1 times the
// amplitude, scaled to the picture's height: grey ground, black axes through
// the middle with arrow heads, the curve in white. 0 for a picture too small.
int32_t DrawDeformPlot(Bitmap* picture, const DeformSettings& settings, int32_t which);

}  // namespace vorlan
