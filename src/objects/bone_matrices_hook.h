#pragma once
// Bringing every activated bone's matrices up to date before a render pass. The
// bone type installs the hook; without it no activated bone exists and nothing
// is done.
#include "platform/math/matrix.h"

namespace vorlan {

class SceneObject;

// Walks the sibling list from first and its subtrees; parent may be null.
using UpdateBoneMatricesHook = void (*)(SceneObject* first, SceneObject* parent, const Matrix& global,
                                        const Matrix& rest);
// Answers the hook installed before.
UpdateBoneMatricesHook SetUpdateBoneMatricesHook(UpdateBoneMatricesHook hook);
void UpdateBoneMatrices(SceneObject* first, SceneObject* parent, const Matrix& global, const Matrix& rest);

}  // namespace vorlan
