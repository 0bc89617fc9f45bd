/*
 * Drags an object's handle by turning the mouse delta into a move matrix and passing it to the
 * object with the copy from the press. Begin must succeed first, since Apply works from that copy.
 */
#include "editor/tools/handle_tool_action.h"

#include "editor/tools/object_tool_action.h"
#include "editor/tools/tool_drag_loop.h"
#include "editor/window/editor_window.h"
#include "platform/gui/virtual_keys.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

Vector& HandleToolAction::ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) {
  return ComputeStandardDelta(out, EDIT_MOVE, dx, dy, right, &object_inverse);
}

int32_t HandleToolAction::Begin(int32_t, int32_t) {
  if (!RecordUndo(UNDO_OBJECT_FULL, object)) return 0;
  // Belongs to the undo entry; every step starts from it, so the accumulated delta is not applied
  // twice.
  copy = static_cast<SceneObject*>(static_cast<NodeHeader*>(undo_entry->copy));
  if (!copy) return 0;
  changed_anyway = 1;
  snap = 0;
  return 1;
}

int32_t HandleToolAction::Start(int32_t, int32_t) {
  Matrix local, global;
  MatrixMul(global, parent_matrix, object->GetLocalMatrix(local));
  // The axes are not normalized first, so the inverse also undoes the object's scale.
  MatrixInvert(object_inverse, global);
  return 1;
}

int32_t HandleToolAction::Apply(const Vector& d, int32_t) {
  // With World System the displacement is taken into the parent's frame.
  const Matrix m = FrameChangeMatrix(EDIT_MOVE, d, 0, object_system, parent_inverse, parent_matrix);
  const int32_t shift = window && window->IsKeyDown(VK_SHIFT) ? 1 : 0;
  object->CallApplyTransform(copy, m, shift, 1, TOOL_MODE_HANDLE);
  return 1;
}

}  // namespace vorlan
