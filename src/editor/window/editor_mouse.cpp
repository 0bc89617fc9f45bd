// The mouse in the editor panes: presses and double clicks.
#include "animation/timeline/timeline_edits.h"
#include "editor/tools/path_handle.h"
#include "editor/tools/tool_action.h"
#include "editor/tools/tool_drag_loop.h"
#include "editor/view/object_picking.h"
#include "editor/view/pick_view_region.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/editor_window.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

// p1 of the redraw after a key dialog: the scene is animated again.

bool IsElementMode(int32_t mode) { return mode >= TOOL_MODE_POINTS && mode <= TOOL_MODE_MAGNET; }

// The pane index under (x, y), -1 off every pane.
int32_t PaneIndexAt(Document* document, int32_t x, int32_t y) {
  return ViewPaneSet::Of(document->GetViewState())->GetPaneAt(x, y);
}

ViewDraw* PaneOf(Document* document, int32_t index) {
  return &ViewPaneSet::Of(document->GetViewState())->GetPane(index);
}

// The selection click: the active object takes a plain click or a rectangle,
// otherwise the click picks.
void SelectAt(EditorWindow* window, Document* document, int32_t pane, int32_t x, int32_t y, int32_t shift,
              int32_t mode) {
  window->ToFront();
  int32_t x1 = x, y1 = y, x2 = x, y2 = y;
  SetMouseCursor(MOUSE_BUSY);
  if (IsElementMode(mode) && (window->IsKeyDown(1) || window->IsKeyDown(2))) {
    int32_t left = 0, right = 0;
    pane = PickViewRegion(window, document, &x1, &y1, &x2, &y2, &left, &right, 0);
    if (pane < 0) return;
  }
  int32_t consumed = 0;
  if (SceneObject* active = document->GetActiveObject()) {
    ViewDraw* view = PaneOf(document, pane);
    if (x1 == x2 && y1 == y2) consumed = active->MouseDown(view, x1, y1, shift, &mode);
    if (!consumed) consumed = active->SelectRect(view, x1, y1, x2, y2, shift, mode);
    if (consumed) PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  }
  if (!consumed && PickObjectCycling(document, x, y)) PostEvent(NEW_ACTIVE_OBJECT, 0, 0);
}

// A press of the move, scale and rotate actions: Ctrl adds an element, the
// active object may take the click, then the tool of the mode drags or the
// click picks.
void ToolPress(EditorWindow* window, Document* document, int32_t pane, int32_t x, int32_t y, int32_t ctrl,
               int32_t shift, int32_t mode) {
  SceneObject* active = document->GetActiveObject();
  if (active && ctrl) {
    if (!document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_FULL, active)) return;
    active->AddElementAt(PaneOf(document, pane), x, y, &mode, shift);
    window->RedrawEdited(0, 1, 0);
    PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  } else if (active && active->CallMouseDown(PaneOf(document, pane), x, y, shift, &mode)) {
    PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  }
  if (RunViewTool(document, window, x, y, mode)) return;
  if (IsElementMode(mode)) return;
  SetMouseCursor(MOUSE_BUSY);
  if (PickObjectCycling(document, x, y)) PostEvent(NEW_ACTIVE_OBJECT, 0, 0);
}

// A double click on a key point of the active object's path opens the key's
// dialog; 1 when there was one.
int32_t EditPathKey(EditorWindow* window, Document* document, SceneObject* active, int32_t x, int32_t y) {
  Vector* value = nullptr;
  int32_t handle = 0;
  Key* key = PickPathHandle(document, active, x, y, &value, &handle);
  if (!key || key->GetTrackType() != TRACK_POSITION) return 0;
  // One undo step when confirmed; Cancel leaves Undo and Redo as they were.
  if (EditAnimKey(document, key, [window](Key* k) { return k->Edit(window); }) == kEditDone) {
    PostAnimationOfStep(document, REDRAW_ALL);
  }
  return 1;
}

}  // namespace

void EditorWindow::MouseDown(int32_t x, int32_t y, int32_t button) { OnMouseDown(x, y, button); }

void EditorWindow::DoubleClick(int32_t x, int32_t y) { OnDoubleClick(x, y); }

void EditorWindow::MagnifyByRegion(Document* document, int32_t ctrl) {
  ToFront();
  // A release before the band starts is no magnification.
  if (!IsKeyDown(1) && !IsKeyDown(2)) return;
  int32_t x1, y1, x2, y2, left, right;
  const int32_t pane = PickViewRegion(this, document, &x1, &y1, &x2, &y2, &left, &right, 1);
  if (pane < 0) return;
  SetMouseCursor(MOUSE_BUSY);
  if (!document->GetUndoBuffer()->AddUndo(kUndoView, document)) return;
  ViewPaneSet::Of(document->GetViewState())->MagnifyRect(x1, y1, x2, y2, ctrl, pane);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
}

void EditorWindow::OnMouseDown(int32_t x, int32_t y, int32_t) {
  const int32_t ctrl = IsKeyDown(VK_CONTROL) ? 1 : 0;
  const int32_t shift = IsKeyDown(VK_SHIFT) ? 1 : 0;
  Document* document = GetActiveDocument();
  if (!document) return;
  const int32_t pane = PaneIndexAt(document, x, y);
  if (pane < 0) return;
  StopDrawing();
  EditScope scope(this);
  const int32_t mode = document->GetToolMode();
  switch (document->GetEditAction()) {
    case EDIT_SELECTION:
      SelectAt(this, document, pane, x, y, shift, mode);
      break;
    case EDIT_MAGNIFY:
      MagnifyByRegion(document, ctrl);
      break;
    default:
      ToolPress(this, document, pane, x, y, ctrl, shift, mode);
      break;
  }
  SetMouseCursor(MOUSE_ARROW);
}

void EditorWindow::OnDoubleClick(int32_t x, int32_t y) {
  const int32_t ctrl = IsKeyDown(VK_CONTROL) ? 1 : 0;
  Document* document = GetActiveDocument();
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  if (!active) return;
  const int32_t pane = PaneIndexAt(document, x, y);
  if (pane < 0) return;
  StopDrawing();
  // The key and object dialogs edit once they close.
  EditScope scope(this);
  const int32_t mode = document->GetToolMode();
  const int32_t action = document->GetEditAction();
  if (IsElementMode(mode)) {
    if (action != EDIT_MAGNIFY && active->DoubleClick(this, PaneOf(document, pane), x, y, mode)) {
      PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
    }
    return;
  }
  if (action == EDIT_MAGNIFY) {
    MagnifyByRegion(document, ctrl);
    SetMouseCursor(MOUSE_ARROW);
    return;
  }
  if ((mode == TOOL_MODE_OBJECT || mode == TOOL_MODE_ANIMATION_PATH) && EditPathKey(this, document, active, x, y)) {
    return;
  }
  if (PickObjectCycling(document, x, y)) {
    PostEvent(NEW_ACTIVE_OBJECT, 0, 0);
  } else if (active->DoubleClick(this, PaneOf(document, pane), x, y, mode)) {
    PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  }
}

}  // namespace vorlan
