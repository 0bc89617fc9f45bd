#include "geometry/object_axis.h"

#include "scene/scene_object.h"
#include "scene/texture_tag_data.h"

namespace vorlan {

void MoveObjectAxis(SceneObject* object, SceneObject* copy, const Matrix& a, int32_t mode) {
  if (!object || !copy) return;
  object->CallApplyTransform(copy, a, 0, 0, mode);

  for (int32_t i = 0;; ++i) {
    auto* tag = static_cast<TextureTagData*>(object->GetTextureTagData(i));
    auto* copyTag = static_cast<TextureTagData*>(copy->GetTextureTagData(i));
    if (!tag || !copyTag) break;
    Matrix m;
    copyTag->GetMatrix(m);
    tag->SetMatrix(MatrixMul(m, a, m));
  }

  SceneObject* copyChild = copy->GetDown();
  for (SceneObject* child = object->GetDown(); child && copyChild;
       child = child->GetNext(), copyChild = copyChild->GetNext()) {
    Matrix local;
    copyChild->GetLocalMatrix(local);
    child->SetMl(MatrixMul(local, a, local));
  }
}

}  // namespace vorlan
