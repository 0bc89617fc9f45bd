/*
 * Keeps one global function pointer and forwards bone matrix updates through it, so callers need
 * not link against the bone code.
 */
#include "objects/bone_matrices_hook.h"

namespace vorlan {

namespace {
UpdateBoneMatricesHook g_hook = nullptr;
}

UpdateBoneMatricesHook SetUpdateBoneMatricesHook(UpdateBoneMatricesHook hook) {
  UpdateBoneMatricesHook old = g_hook;
  g_hook = hook;
  return old;
}

void UpdateBoneMatrices(SceneObject* first, SceneObject* parent, const Matrix& global, const Matrix& rest) {
  if (g_hook) g_hook(first, parent, global, rest);
}

}  // namespace vorlan
