/*
 * Carries out area selection, the turning of the active object towards a target, and the frozen
 * copy of an animated hierarchy. The two align commands differ only in where their world-space
 * target comes from and share AlignObjectTo, which changes nothing but the rotation. They record
 * no undo step and post no event, whereas the frozen copy is recorded here before it enters the
 * document. SelectArea posts its own events.
 */
#include "editor/window/edit_commands.h"

#include <cstdio>

#include "animation/dialogs/object_dialogs.h"
#include "editor/view/object_picking.h"
#include "editor/view/pick_view_region.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/editor_window.h"
#include "platform/gui/value_fields.h"
#include "platform/gui/virtual_keys.h"
#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/name_fields.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

// Copies of the children of source under copy, in order, each in its current
// state with its own children; 0 when one could not be made.
int32_t CopyChildrenCurrentState(SceneObject* source, SceneObject* copy) {
  // The copy made last, so that children A, B, C are rebuilt as A under copy, B after A and C
  // after B.
  SceneObject* previous = nullptr;
  for (SceneObject* child = source->GetDown(); child; child = child->GetNext()) {
    SceneObject* childCopy = child->CloneCurrentState();
    // Copies linked so far stay under copy on a failure; the caller deletes the whole tree through
    // its root.
    if (!childCopy) return 0;
    if (previous) {
      childCopy->InsertAfter(previous);
    } else {
      childCopy->InsertUnder(copy);
    }
    previous = childCopy;
    if (!CopyChildrenCurrentState(child, childCopy)) return 0;
  }
  return 1;
}

}  // namespace

int32_t SelectArea(EditorWindow* window) {
  Document* document = window ? window->GetActiveDocument() : nullptr;
  if (!document) return 0;
  window->ToFront();
  document->GetViewState()->UpdateViews();
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, left = 0, right = 0;
  const int32_t pane = PickViewRegion(window, document, &x1, &y1, &x2, &y2, &left, &right, 0);
  // No pane means that no band was finished: nothing is selected, yet the command counts as
  // handled.
  if (pane < 0) return 1;
  SetMouseCursor(MOUSE_BUSY);
  if (SceneObject* active = document->GetActiveObject()) {
    ViewDrawPane& view = ViewPaneSet::Of(document->GetViewState())->GetPane(pane);
    const int32_t shift = window->IsKeyDown(VK_SHIFT) ? 1 : 0;
    const int32_t toolMode = document->GetToolMode();
    int32_t consumed = 0;
    // A band without extent is a click. The object gets it with its own copy of the tool mode, so
    // a change made through that pointer does not reach SelectRect.
    if (x1 == x2 && y1 == y2) {
      int32_t mode = toolMode;
      consumed = active->CallMouseDown(&view, x1, y1, shift, &mode);
    }
    // An unconsumed click comes here too, as a rectangle of a single point.
    if (!consumed) consumed = active->SelectRect(&view, x1, y1, x2, y2, shift, toolMode);
    if (consumed) PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  } else if (PickObjectCycling(document, x1, y1)) {
    PostEvent(NEW_ACTIVE_OBJECT, 0, 0);
  }
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

void AlignObjectTo(SceneObject* object, const Vector& target) {
  // Both ends in the frame the object's position lives in.
  Matrix parent;
  if (const SceneObject* up = object->GetUp()) up->GetGlobalMatrix(parent);
  Matrix toParent;
  MatrixInvert(toParent, parent);
  Vector local;
  Vector::MulMatrixTo(local, target, toParent);
  Vector d;
  VectorSub(d, local, object->GetPosition());
  Vector hpb;
  // Only the direction of d counts: from (10, 20, 30) to (10, 520, 30) it is (0, 500, 0), which
  // gives heading 0, a pitch of a quarter turn and bank 0.
  VectorToHpb(hpb, d.x, d.y, d.z);
  object->SetRotation(hpb.x, hpb.y, hpb.z);
}

int32_t AlignToObject(Document* document, EditorWindow* window) {
  SceneObject* object = document ? document->GetActiveObject() : nullptr;
  if (!object) return 0;
  char name[kNameFieldLength] = {};
  if (!RunObjectNameDialog(document, window, name)) return 0;
  SceneObject* target = document->FindObject(name);
  if (!target) return 0;
  Matrix global;
  target->GetGlobalMatrix(global);
  // The target's origin is all that is used; its own rotation and scale play no part.
  AlignObjectTo(object, global.offset);
  return 1;
}

int32_t AlignToPoint(Document* document, EditorWindow* window) {
  SceneObject* object = document ? document->GetActiveObject() : nullptr;
  if (!object) return 0;
  Vector point;
  if (!RunAlignToPointDialog(document, window, &point)) return 0;
  AlignObjectTo(object, point);
  return 1;
}

// Until AddUndo has accepted the copy nothing else refers to it, so each earlier failure has to
// delete it here. Insertion comes next and activation last.
int32_t MakeAnimationObject(Document* document, EditorWindow* window) {
  if (!document || !RequireActiveObject(window)) return 0;
  SceneObject* object = document->GetActiveObject();
  SceneObject* copy = object->CloneCurrentState();
  if (!copy) return 0;
  if (!CopyChildrenCurrentState(object, copy)) {
    copy->Delete(1);
    return 0;
  }
  char time[kFieldTextSize];
  Application* application = GetApplication();
  const UnitSettings units = application ? application->preferences.units : UnitSettings();
  FormatTime(document->GetFps(), units, document->GetTime().Get(), time);
  char name[kFieldTextSize + kObjectNameLength];
  std::snprintf(name, sizeof name, "%s %s", object->GetName(), time);
  copy->SetName(name);
  // Tracks left on the copy would move the frozen state again at the next change of time.
  copy->KillAllTracks();
  // Recorded before it goes in: the copy carries the object's flags, and the
  // entry must remember the object, not the copy, as the active one.
  if (!document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_NEW, copy)) {
    copy->Delete(1);
    return 0;
  }
  document->InsertObject(copy, nullptr, nullptr, 1);
  document->SetActiveObject(copy);
  return 1;
}

}  // namespace vorlan
