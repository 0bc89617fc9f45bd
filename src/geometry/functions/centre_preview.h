#pragma once
// The picture of the Centre dialog: three sample boxes placed as the per-axis
// modes would align them inside a frame box, in an oblique projection.
#include <cstdint>

namespace vorlan {

class Bitmap;
struct CentreSettings;

// Clears the picture to the window grey and draws the four boxes; 0 for a
// picture too small to hold them.
int32_t DrawCentrePreview(Bitmap* picture, const CentreSettings& settings);

}  // namespace vorlan
