/*
 * Measures a group's box and walks its points in world space, handing the callback what it needs
 * to change each point in local coordinates.
 */
#include "geometry/functions/group_box.h"

#include "geometry/functions/object_walk.h"
#include "platform/math/matrix.h"
#include "scene/scene_object.h"

namespace vorlan {

int32_t GetGroupBox(SceneObject* object, Matrix* box, Matrix* unitBox) {
  if (!object || !object->GetBoxMatrix(1, *box)) return 0;
  *unitBox = *box;
  // Only the axes are replaced; the offset stays as copied from box.
  Vector::Normalized(unitBox->v1, box->v1);
  Vector::Normalized(unitBox->v2, box->v2);
  Vector::Normalized(unitBox->v3, box->v3);
  return 1;
}

void MoveWorldPoints(SceneObject* root, WorldPointMove move, void* user) {
  WalkObjects(root, [move, user](SceneObject* object) {
    Matrix global, inverse;
    object->GetGlobalMatrix(global);
    MatrixInvert(inverse, global);
    Vector* points = object->GetPoints();
    const int32_t count = points ? object->GetPointCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
      Vector g;
      move(points[i], Vector::MulMatrixTo(g, points[i], global), inverse, user);
    }
    // Runs after the object's last point has moved, and also for an object without points.
    object->Update();
    return 1;
  });
}

}  // namespace vorlan
