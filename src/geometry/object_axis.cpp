/*
 * Carries a change of axes over to an object's geometry, then its texture tags, then its direct
 * children, with the copy supplying the state before the change.
 */
#include "geometry/object_axis.h"

#include "geometry/object_transform.h"
#include "scene/scene_object.h"

namespace vorlan {

void MoveObjectAxis(SceneObject* object, SceneObject* copy, const Matrix& a, int32_t mode) {
  if (!object || !copy) return;
  object->CallApplyTransform(copy, a, 0, 0, mode);

  TransformTextureTags(object, copy, a);
  TransformChildren(object, copy, a);
}

void TransformChildren(SceneObject* object, const SceneObject* copy, const Matrix& a) {
  SceneObject* copyChild = copy->GetDown();
  for (SceneObject* child = object->GetDown(); child && copyChild;
       child = child->GetNext(), copyChild = copyChild->GetNext()) {
    Matrix local;
    copyChild->GetLocalMatrix(local);
    // The factor is the copy child's matrix, not the child's own, so a repeated call with another
    // a does not accumulate.
    child->SetMl(MatrixMul(local, a, local));
  }
}

}  // namespace vorlan
