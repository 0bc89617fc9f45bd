#include "editor/tools/object_axis_tool_action.h"

#include "editor/tools/object_tool_action.h"
#include "geometry/object_axis.h"
#include "geometry/object_transform.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

Vector& ObjectAxisToolAction::ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) {
  return ComputeStandardDelta(out, action, dx, dy, right, &world_to_object);
}

int32_t ObjectAxisToolAction::Begin(int32_t, int32_t) {
  if (!RecordUndo(UNDO_OBJECT_FULL_R, object)) return 0;
  Matrix local, global;
  object->GetLocalMatrix(local);
  start_local_full = local;
  MatrixMul(global, parent_matrix, local);
  MatrixInvert(world_to_object, NormalizeAxes(global));
  // World System changes are made in the global axes about the object's
  // position: back * M * axes.
  parent_matrix = global;
  parent_matrix.offset = Vector();
  parent_inverse.offset = local.offset;
  start_rotation = object->GetRotation();
  start_scale = AxisLengths(local);
  start_local = NormalizeAxes(local);
  return 1;
}

int32_t ObjectAxisToolAction::Start(int32_t, int32_t) {
  copy = undo_entry ? static_cast<SceneObject*>(undo_entry->copy) : nullptr;
  return copy ? 1 : 0;
}

int32_t ObjectAxisToolAction::Apply(const Vector& d, int32_t) {
  if (action == EDIT_ROTATE && hpb) {
    object->SetRotation(start_rotation.x + d.x, start_rotation.y + d.y, start_rotation.z + d.z);
  } else {
    object->SetMl(ChangedFrame(action, d, object_system, start_local, start_scale, parent_inverse, parent_matrix));
  }
  // New axes to old: a protected object keeps its matrix and a stays identity.
  Matrix local, a;
  MatrixInvert(a, object->GetLocalMatrix(local));
  MatrixMul(a, a, start_local_full);
  MoveObjectAxis(object, copy, a, mode);
  return 1;
}

}  // namespace vorlan
