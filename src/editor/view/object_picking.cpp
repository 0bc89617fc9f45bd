#include "editor/view/object_picking.h"

#include "editor/view/pick_history.h"
#include "editor/view/view_pane_set.h"
#include "scene/documents/document.h"
#include "scene/list_node.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

// A click this close to an object's projected origin, in x and in y, picks it
// even where its own hit test fails (objects without geometry).
constexpr float kOriginReach = 5.0f;

// From the object's own fields, not its cache: what the user placed.
Matrix GlobalOf(SceneObject* object, const Matrix& parent) {
  Matrix local, global;
  object->GetLocalMatrix(local);
  return MatrixMul(global, parent, local);
}

bool IsHit(SceneObject* object, int32_t x, int32_t y, ViewDraw* pane, const Matrix& global) {
  if (object->HitTest(x, y, global, pane)) return true;
  Vector origin;
  pane->WorldToScreen(&origin, global.offset.x, global.offset.y, global.offset.z);
  const float fx = float(x), fy = float(y);
  return fx - kOriginReach <= origin.x && origin.x <= fx + kOriginReach && fy - kOriginReach <= origin.y &&
         origin.y <= fy + kOriginReach;
}

// The pane under the position, or null (no objects, off every pane).
ViewDraw* PaneAt(Document* document, int32_t x, int32_t y) {
  if (!document || !document->GetFirstObject()) return nullptr;
  ViewPaneSet* panes = ViewPaneSet::Of(document->GetViewState());
  const int32_t pane = panes->GetPaneAt(x, y);
  return pane < 0 ? nullptr : &panes->GetPane(pane);
}

}  // namespace

SceneObject* PickObjectInTree(SceneObject* first, int32_t x, int32_t y, ViewDraw* pane, const Matrix& parent) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    const Matrix global = GlobalOf(object, parent);
    if (IsHit(object, x, y, pane, global)) return object;
    if (SceneObject* hit = PickObjectInTree(object->GetDown(), x, y, pane, global)) return hit;
  }
  return nullptr;
}

int32_t PickObjectCyclingInTree(SceneObject* first, int32_t x, int32_t y, ViewDraw* pane, const Matrix& parent,
                                SceneObject** result, SceneObject** fallback) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    const Matrix global = GlobalOf(object, parent);
    if (IsHit(object, x, y, pane, global)) {
      if (!(object->GetFlags() & NODE_ACTIVE_OBJECT)) *fallback = object;
      if (!PickHistory::Contains(object)) {
        PickHistory::Push(object);
        *result = object;
        return 1;
      }
    }
    if (PickObjectCyclingInTree(object->GetDown(), x, y, pane, global, result, fallback)) return 1;
  }
  return 0;
}

SceneObject* PickObject(Document* document, int32_t x, int32_t y) {
  ViewDraw* pane = PaneAt(document, x, y);
  return pane ? PickObjectInTree(document->GetFirstObject(), x, y, pane, Matrix()) : nullptr;
}

int32_t PickObjectCycling(Document* document, int32_t x, int32_t y) {
  ViewDraw* pane = PaneAt(document, x, y);
  if (!pane) return 0;
  SceneObject* result = nullptr;
  SceneObject* fallback = nullptr;
  PickObjectCyclingInTree(document->GetFirstObject(), x, y, pane, Matrix(), &result, &fallback);
  if (!result) {
    if (!fallback) return 0;
    result = fallback;
    PickHistory::Reset(result);
  }
  SceneObject* active = document->GetActiveObject();
  if (result != active) {
    // Undo brings the earlier active object back; without one there is none to record.
    if (active) document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_ACTIVE, active);
    document->SetActiveObject(result);
  }
  return 1;
}

}  // namespace vorlan
