/*
 * Holds what the drag tools have in common: setting up a drag, turning window deltas into edit
 * deltas, and recording or taking back the undo step. Prepare fills the shared members and ends in
 * the tool's own Begin, whose result decides whether the drag starts. The base versions of Begin,
 * Start and Apply return 0, so a tool has to override them to do anything.
 */
#include "editor/tools/tool_action.h"

#include "editor/draw/view_draw_pane.h"
#include "editor/tools/screen_delta.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/view_draw_thread.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

Vector& ToolAction::ComputeDelta(Vector& out, int32_t, int32_t, int32_t) {
  out = Vector();
  return out;
}

int32_t ToolAction::Begin(int32_t, int32_t) { return 0; }

int32_t ToolAction::Start(int32_t, int32_t) { return 0; }

int32_t ToolAction::Apply(const Vector&, int32_t) { return 0; }

void ToolAction::Cancel() {
  if (!document || !undo_entry) return;
  UndoBuffer* undo = document->GetUndoBuffer();
  UndoEntry* newest = undo->GetLastEntry();
  // Undoes the drag's own record and nothing else: if a newer entry lies on top, or the serial no
  // longer matches the one noted in RecordUndo, the buffer is left as it is.
  if (newest != undo_entry || newest->serialAfter != undo_serial) return;
  undo->Undo();
  undo_entry = nullptr;
}

int32_t ToolAction::RecordUndo(int32_t kind, NodeHeader* element) {
  UndoBuffer* undo = document->GetUndoBuffer();
  if (!undo->AddUndo(kind, element)) return 0;
  // The entry and its serial are kept so that Cancel can recognize this record, and so that tools
  // can read the copy in it.
  undo_entry = undo->GetLastEntry();
  if (!undo_entry) return 0;
  undo_serial = undo_entry->serialAfter;
  return 1;
}

int32_t ToolAction::Prepare(Document* doc, int32_t x, int32_t y, int32_t toolMode) {
  if (!doc) return 0;
  document = doc;
  action = doc->GetEditAction();
  mode = toolMode;
  if (action < 0 || action >= kEditActionCount) return 0;
  ViewPaneSet* panes = ViewPaneSet::Of(doc->GetViewState());
  pane_index = panes->GetPaneAt(x, y);
  if (pane_index < 0) return 0;
  pane = &panes->GetPane(pane_index);

  object_system = doc->GetAxisLocks(action)->world == 0 ? 1 : 0;
  const Application* application = GetApplication();
  hpb = application ? application->preferences.hpb : 0;

  object = doc->GetActiveObject();
  // Mode 0 can go on without an active object; object is then null and parent_matrix stays the
  // identity.
  if (mode != 0 && !object) return 0;
  changed_anyway = 0;
  parent_matrix.SetIdentity();
  if (object && object->GetUp()) object->GetUp()->GetGlobalMatrix(parent_matrix);
  MatrixInvert(parent_inverse, parent_matrix);
  // Begin comes last because the tools' versions read the object, pane and matrices set above.
  return Begin(x, y);
}

Vector& ToolAction::ComputeStandardDelta(Vector& out, int32_t editAction, int32_t dx, int32_t dy, int32_t right,
                                         const Matrix* axes) {
  const float fx = float(dx), fy = float(dy);
  switch (editAction) {
    case EDIT_MOVE: {
      // Right button: a depth step, moving left is positive; left: right and down.
      const Vector window = right ? Vector(0.0f, 0.0f, fx) : Vector(-fx, -fy, 0.0f);
      Vector world;
      if (pane) ScreenDeltaToWorld(world, window, &GetViewDisplaySettings()->grid, pane);
      // Turns the displacement alone, without the offset of axes, since it is a direction and not
      // a point.
      if (object_system && axes) Vector::MulMatrixDirection(world, world, *axes);
      out = world;
      break;
    }
    case EDIT_SCALE:
      // One value for all three axes: dx -200 gives 0.1 each, and the locks then clear the axes
      // that must not scale.
      out.Fill(-fx * kScalePerPixel);
      break;
    case EDIT_ROTATE:
      if (right) out = Vector(0.0f, 0.0f, -fx * kRotatePerPixel);
      else if (hpb) out = Vector(-fx * kRotatePerPixel, -fy * kRotatePerPixel, 0.0f);
      else out = Vector(-fy * kRotatePerPixel, -fx * kRotatePerPixel, 0.0f);
      break;
    default:
      out = Vector();
      break;
  }
  // The locks act after the change of axes, so with Object System they hold the axes of that frame
  // and not the world's.
  ApplyAxisLocks(out);
  return out;
}

void ToolAction::ApplyAxisLocks(Vector& v) {
  // The locks are those of the action member, not of the editAction passed to
  // ComputeStandardDelta. PathToolAction sets action to EDIT_MOVE for a handle, so the two agree
  // there.
  if (!document || action < 0 || action >= kEditActionCount) return;
  const AxisLocks* locks = document->GetAxisLocks(action);
  if (!locks->x) v.x = 0.0f;
  if (!locks->y) v.y = 0.0f;
  if (!locks->z) v.z = 0.0f;
}

}  // namespace vorlan
