#include "editor/tools/element_tool_action.h"

#include "editor/tools/object_tool_action.h"
#include "editor/window/editor_window.h"
#include "geometry/object_transform.h"
#include "platform/gui/virtual_keys.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

Vector& ElementToolAction::ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) {
  return ComputeStandardDelta(out, action, dx, dy, right, &world_to_object);
}

int32_t ElementToolAction::Begin(int32_t, int32_t) {
  if (!RecordUndo(UNDO_OBJECT_FULL, object)) return 0;
  Matrix local, global;
  MatrixMul(global, parent_matrix, object->GetLocalMatrix(local));
  MatrixInvert(world_to_object, NormalizeAxes(global));
  // From here on the frame is the object's own: world changes are taken into
  // its coordinates about their origin.
  parent_matrix = global;
  MatrixInvert(parent_inverse, global);
  parent_matrix.offset = Vector();
  parent_inverse.offset = Vector();
  return 1;
}

int32_t ElementToolAction::Start(int32_t, int32_t) {
  copy =
      undo_entry ? static_cast<SceneObject*>(static_cast<NodeHeader*>(undo_entry->copy)) : nullptr;
  if (!copy) return 0;
  Vector halfSize;
  object->GetSelectionBox(&centre, &halfSize);
  return 1;
}

int32_t ElementToolAction::Apply(const Vector& d, int32_t) {
  // With HPB the dragged angles act in the object's own axes, whatever the system.
  const Matrix m = FrameChangeMatrix(action, d, hpb, object_system, parent_inverse, parent_matrix);
  // About the selection's centre.
  Matrix to, from, a;
  Vector negated;
  MatrixTranslation(to, centre);
  MatrixTranslation(from, Vector::Negated(negated, centre));
  MatrixMul(a, to, m);
  MatrixMul(a, a, from);
  const int32_t shift = window && window->IsKeyDown(VK_SHIFT) ? 1 : 0;
  object->CallApplyTransform(copy, a, shift, 1, mode);
  return 1;
}

}  // namespace vorlan
