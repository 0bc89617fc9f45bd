#pragma once
// How a texture layer's offsets and matrix are settled once per picture, by
// its projection kind, before the matrix is inverted for the hits.
#include <cstdint>

namespace vorlan {

struct Matrix;

enum : int32_t {
  LAYER_SPHERICAL = 0,
  LAYER_CYLINDRICAL = 1,
  LAYER_FLAT = 2,
  LAYER_CUBIC = 3,
  LAYER_FRONTAL = 4,
  LAYER_SPATIAL = 5,
  LAYER_UV = 6,
  LAYER_SHRINK_WRAP = 7,
};

// Frontal and UV layers stay as they are. Spherical and cylindrical x offsets
// keep their fraction, others are lowered by 0.5, and every y offset but a
// shrink-wrap's by 0.5. A sky layer loses its offset and gets unit axes; then
// the kinds that sample their outermost texels widen their axes a little.
void PrepareLayerPlacement(int32_t kind, int32_t sky, float* offsetX, float* offsetY, Matrix* matrix);

}  // namespace vorlan
