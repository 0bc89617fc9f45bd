/*
 * Drags the active object as a whole when moving or rotating, and its geometry when scaling. Begin
 * records the undo entry whose copy Start picks up, and Start also stores the frames that later
 * calls measure from. Apply picks the branch by action and reads Ctrl on each call, so the key can
 * change during a drag. Scaling works from the copy, the other actions from the placement at the
 * start of the phase.
 */
#include "editor/tools/model_tool_action.h"

#include "editor/tools/object_tool_action.h"
#include "editor/window/editor_window.h"
#include "geometry/object_axis.h"
#include "geometry/object_transform.h"
#include "platform/gui/virtual_keys.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

// Geometry never collapses to a plane or turns inside out.
constexpr float kMinModelFactor = 0.0001f;

// A d of -0.25 gives 0.75, while -1.5 would give -0.5 and becomes the minimum. A d that is no
// number fails the comparison and also ends at the minimum.
float ModelFactor(float d) {
  const float f = 1.0f + d;
  return f > 0.0f ? f : kMinModelFactor;
}

}  // namespace

Vector& ModelToolAction::ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) {
  return ComputeStandardDelta(out, action, dx, dy, right, &world_to_object);
}

int32_t ModelToolAction::Begin(int32_t, int32_t) {
  return RecordUndo(UNDO_OBJECT_FULL_R, object);
}

int32_t ModelToolAction::Start(int32_t, int32_t) {
  copy = undo_entry ? static_cast<SceneObject*>(undo_entry->copy) : nullptr;
  if (!copy) return 0;
  // Moves and rotations measure from the placement read below, which already holds the earlier
  // phases, so an old delta would count twice. Scaling starts from the untouched copy and needs
  // the whole delta.
  if (action != EDIT_SCALE) current = last = accumulated = Vector();
  Matrix local, global;
  object->GetLocalMatrix(local);
  start_local_full = local;
  MatrixMul(global, parent_matrix, local);
  // Stays the identity for an object without a parent.
  parent_global.SetIdentity();
  if (SceneObject* parent = object->GetUp()) parent->GetGlobalMatrix(parent_global);
  MatrixInvert(world_to_object, NormalizeAxes(global));
  global_axes = global;
  global_axes.offset = Vector();
  back = parent_inverse;
  back.offset = local.offset;
  start_rotation = object->GetRotation();
  // Scale and direction are kept apart, the axis lengths here and the normalized axes in
  // start_local; ChangedFrame takes both.
  start_scale = AxisLengths(local);
  start_local = NormalizeAxes(local);
  return 1;
}

int32_t ModelToolAction::Apply(const Vector& d, int32_t) {
  const int32_t ctrl = window && window->IsKeyDown(VK_CONTROL) ? 1 : 0;
  if (action == EDIT_SCALE) ApplyScale(d, ctrl);
  else ApplyMoveRotate(d, ctrl);
  return 1;
}

void ModelToolAction::ApplyScale(const Vector& d, int32_t ctrl) {
  Matrix w0, local;
  MatrixMul(w0, parent_global, copy->GetLocalMatrix(local));
  Matrix s;
  MatrixScaling(s, Vector(ModelFactor(d.x), ModelFactor(d.y), ModelFactor(d.z)));
  Matrix t;
  if (object_system) {
    // Along the object's own axes about its origin.
    Matrix inverse;
    MatrixInvert(inverse, w0);
    // Read from right to left: world to object coordinates, scale there, and back to the world.
    MatrixMul(t, w0, s);
    MatrixMul(t, t, inverse);
  } else {
    // Along the world axes about the object's origin.
    Matrix to, from;
    // The origin is moved to zero, scaled about and moved back: with the origin at x 10 and a
    // factor of 2, a point at 13 goes to 3, 6 and then 16.
    Vector negated;
    MatrixTranslation(to, w0.offset);
    MatrixTranslation(from, Vector::Negated(negated, w0.offset));
    MatrixMul(t, to, s);
    MatrixMul(t, t, from);
  }
  TransformObjectPoints(object, copy, t, ctrl ? 0 : 1, mode, parent_global);
}

void ModelToolAction::ApplyMoveRotate(const Vector& d, int32_t ctrl) {
  // In this mode the delta is added directly to the three angles from the phase start, without
  // building a matrix.
  if (action == EDIT_ROTATE && hpb) {
    object->SetRotation(start_rotation.x + d.x, start_rotation.y + d.y, start_rotation.z + d.z);
  } else {
    object->SetMl(ChangedFrame(action, d, object_system, start_local, start_scale, back, global_axes));
  }
  if (!ctrl) return;
  // The children keep their world placement.
  Matrix f, local;
  MatrixInvert(f, object->GetLocalMatrix(local));
  MatrixMul(f, f, start_local_full);
  TransformChildren(object, copy, f);
}

}  // namespace vorlan
