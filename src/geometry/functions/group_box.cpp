#include "geometry/functions/group_box.h"

#include "platform/math/matrix.h"
#include "scene/scene_object.h"

namespace vorlan {

int32_t GetGroupBox(SceneObject* object, Matrix* box, Matrix* unitBox) {
  if (!object || !object->GetBoxMatrix(1, *box)) return 0;
  *unitBox = *box;
  Vector::Normalized(unitBox->v1, box->v1);
  Vector::Normalized(unitBox->v2, box->v2);
  Vector::Normalized(unitBox->v3, box->v3);
  return 1;
}

}  // namespace vorlan
