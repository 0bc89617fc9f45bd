/*
 * Gives the effect deformers their cache copies, frame matrices and integer seeds through three
 * functions that keep no state.
 */
#include "animation/effects/effect_support.h"

namespace vorlan {

SceneObject* MakeCacheCopy(SceneObject* object) {
  SceneObject* copy = object->CloneCurrentState();
  if (copy) object->SetCache(copy);
  return copy;
}

Matrix& IntoFrame(Matrix& out, const Matrix& frameInverse, const SceneObject* object) {
  Matrix global;
  object->GetGlobalMatrix(global);
  return MatrixMul(out, frameInverse, global);
}

int32_t TruncatedSeed(float value) {
  constexpr float kLongRange = 2147483648.0f;
  // The test is negated so that NaN, which compares false, gives 0 as well.
  if (!(std::fabs(value) < kLongRange)) return 0;
  return int32_t(value);
}

}  // namespace vorlan
