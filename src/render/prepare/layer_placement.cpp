/*
 * Adjusts a layer's offsets and matrix in place, in three steps whose order matters: offsets, then
 * the sky reset, then the changes to the axes. Results should not be fed back in, since offsets
 * would be lowered and axes widened again.
 */
#include "render/prepare/layer_placement.h"

#include <cmath>

#include "platform/math/matrix.h"

namespace vorlan {

namespace {

// Keeps the sampled edges of flat, cylindrical, cubic and spatial layers off the
// border texels.
constexpr float kAxisWidening = 1.005f;

void Widen(Vector* axis) { axis->Scale(kAxisWidening); }

}  // namespace

void PrepareLayerPlacement(int32_t kind, int32_t sky, float* offsetX, float* offsetY, Matrix* matrix) {
  if (kind == LAYER_FRONTAL || kind == LAYER_UV) return;
  if (kind != LAYER_SHRINK_WRAP) {
    // Subtracting the floor also brings negative offsets into range: -0.75 - (-1) = 0.25.
    if (kind == LAYER_SPHERICAL || kind == LAYER_CYLINDRICAL) {
      *offsetX -= std::floor(*offsetX);
    } else {
      *offsetX -= 0.5f;
    }
    *offsetY -= 0.5f;
  }
  // Has to precede the switch, because normalising afterwards would undo the widening.
  if (sky) {
    matrix->offset = Vector();
    Vector::Normalized(matrix->v1, matrix->v1);
    Vector::Normalized(matrix->v2, matrix->v2);
    Vector::Normalized(matrix->v3, matrix->v3);
  }
  switch (kind) {
    case LAYER_FLAT:
      Widen(&matrix->v1);
      Widen(&matrix->v2);
      break;
    case LAYER_CYLINDRICAL:
      Widen(&matrix->v2);
      break;
    case LAYER_CUBIC:
      Widen(&matrix->v1);
      Widen(&matrix->v2);
      Widen(&matrix->v3);
      break;
    case LAYER_SPATIAL: {
      Widen(&matrix->v1);
      Widen(&matrix->v2);
      Vector third;
      Vector::Normalized(third, matrix->v3);
      // Uses the axes already widened, so unit axes give a length of 0.4 * 2.01 = 0.804; only the
      // direction of the old third axis survives.
      third.Scale(0.4f * (Vector::Length(matrix->v1) + Vector::Length(matrix->v2)));
      third.x += 0.4f * matrix->v2.x - 0.3f * matrix->v1.x;
      third.y += 0.4f * matrix->v2.y - 0.3f * matrix->v1.y;
      third.z += 0.4f * matrix->v2.z - 0.3f * matrix->v1.z;
      matrix->v3 = third;
      break;
    }
    default:
      break;
  }
}

}  // namespace vorlan
