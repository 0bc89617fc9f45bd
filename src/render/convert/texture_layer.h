#pragma once
// One texture tag of an object or light as the renderer applies it. Layers live
// in the frame pool, cleared; an object's array holds its texture tags last
// first.
#include <cstdint>

#include "platform/math/matrix.h"

namespace vorlan {

class RenderMaterial;

// The projection of a layer whose material uses no texture projection.
inline constexpr uint8_t kProjectionNone = 10;

enum : uint8_t {
  LAYER_TILE = 0x1,
  LAYER_SEAMLESS = 0x2,
};

struct TextureLayer {
  // Filled by the conversion.
  Matrix matrix;   // the owner's global matrix times the tag's projection matrix
  Matrix inverse;  // by the texture preparation
  float offsetX;
  float offsetY;
  float lengthX;  // never 0
  float lengthY;
  uint8_t flags;  // LAYER_*
  uint8_t mix;
  uint8_t projection;  // PROJECTION_* 0..7, or kProjectionNone
  RenderMaterial* material;  // the tag's, a mixed one, or the context's default

  // Filled by the texture preparation; zero until then.
  float inverseLengthX;
  float inverseLengthY;
  uint8_t prepared;  // arrays shared by several records are prepared once
};

}  // namespace vorlan
