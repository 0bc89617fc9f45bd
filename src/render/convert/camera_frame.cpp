/*
 * Builds scale-free camera frames by combining the rotations and positions of the ancestors, then
 * taking the parent's global position.
 */
#include "render/convert/camera_frame.h"

#include "scene/scene_object.h"

namespace vorlan {

Matrix RotationWithPosition(const SceneObject* object) {
  Matrix m = object->GetRotationMatrix();
  m.offset = object->GetPosition();
  return m;
}

Matrix CameraParentFrame(const SceneObject* camera) {
  Matrix frame;
  const SceneObject* parent = camera->GetUp();
  if (!parent) return frame;
  frame = RotationWithPosition(parent);
  for (const SceneObject* a = parent->GetUp(); a; a = a->GetUp()) MatrixMul(frame, RotationWithPosition(a), frame);
  Matrix parentGlobal;
  parent->GetGlobalMatrix(parentGlobal);
  // An ancestor's scale still moves the parent: local x 10 under scale 2 lies at 20.
  frame.offset = parentGlobal.offset;
  return frame;
}

}  // namespace vorlan
