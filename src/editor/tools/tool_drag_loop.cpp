#include "editor/tools/tool_drag_loop.h"

#include <cmath>
#include <memory>

#include "editor/tools/camera_tool_action.h"
#include "editor/tools/coordinates_fields.h"
#include "editor/tools/element_tool_action.h"
#include "editor/tools/handle_tool_action.h"
#include "editor/tools/ik_tool_action.h"
#include "editor/tools/magnet_tool_action.h"
#include "editor/tools/model_tool_action.h"
#include "editor/tools/object_axis_tool_action.h"
#include "editor/tools/object_tool_action.h"
#include "editor/tools/path_handle.h"
#include "editor/tools/path_tool_action.h"
#include "editor/tools/texture_tool_action.h"
#include "editor/tools/tool_action.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/editor_window.h"
#include "geometry/snap_tool_delta.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/thread.h"
#include "scene/documents/document.h"
#include "scene/light_data.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

constexpr int32_t kEscape = 27;

ToolAction* MakeObjectTool() { return new (std::nothrow) ObjectToolAction(); }
ToolAction* MakeModelTool() { return new (std::nothrow) ModelToolAction(); }
ToolAction* MakeCameraTool() { return new (std::nothrow) CameraToolAction(); }
ToolAction* MakeObjectAxisTool() { return new (std::nothrow) ObjectAxisToolAction(); }
ToolAction* MakeTextureTool() { return new (std::nothrow) TextureToolAction(); }
ToolAction* MakeTextureAxisTool() { return new (std::nothrow) TextureAxisToolAction(); }
// The element tools take their element kind from the mode they are prepared for.
ToolAction* MakeElementTool() { return new (std::nothrow) ElementToolAction(); }
ToolAction* MakeMagnetTool() { return new (std::nothrow) MagnetToolAction(); }
ToolAction* MakePathTool() { return new (std::nothrow) PathToolAction(); }
ToolAction* MakeIKTool() { return new (std::nothrow) IKToolAction(); }
ToolAction* MakeHandleTool() { return new (std::nothrow) HandleToolAction(); }

// Each mode's action.
struct ToolActionEntry {
  int32_t mode;
  ToolActionMaker make;
};
const ToolActionEntry kToolActions[] = {
    {TOOL_MODE_CAMERA, MakeCameraTool},
    {TOOL_MODE_OBJECT, MakeObjectTool},
    {TOOL_MODE_OBJECT_AXIS, MakeObjectAxisTool},
    {TOOL_MODE_TEXTURE, MakeTextureTool},
    {TOOL_MODE_TEXTURE_AXIS, MakeTextureAxisTool},
    {TOOL_MODE_POINTS, MakeElementTool},
    {TOOL_MODE_EDGES, MakeElementTool},
    {TOOL_MODE_TRIANGLES, MakeElementTool},
    {TOOL_MODE_QUADRANGLES, MakeElementTool},
    {TOOL_MODE_MAGNET, MakeMagnetTool},
    {TOOL_MODE_ANIMATION_PATH, MakePathTool},
    {TOOL_MODE_INVERSE_KINEMATICS, MakeIKTool},
    {TOOL_MODE_MODEL, MakeModelTool},
    {TOOL_MODE_HANDLE, MakeHandleTool},
};

bool IsFinite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool AnyButtonDown(EditorWindow* window) { return window->IsKeyDown(1) || window->IsKeyDown(2); }

bool HasDepthBuffer(EditorWindow* window) {
  if (!window) return false;
  Bitmap* front = nullptr;
  Bitmap* back = nullptr;
  window->GetFront(&front, 0);
  window->GetBack(&back);
  return (front && front->HasZBuffer()) || (back && back->HasZBuffer());
}

// What the drag of one phase keeps from step to step.
struct DragState {
  int32_t cameraView = 0;
  int32_t isCamera = 0;
  int32_t moved = 0;
  int32_t overran = 0;
};

// One mouse step: accumulate, snap, apply when the delta changed, redraw.
void DragStep(ToolAction* action, EditorWindow* window, DragState& drag, int32_t dx, int32_t dy, int32_t right) {
  Vector step;
  action->ComputeDelta(step, dx, dy, right);
  // A step that is no number (a pane without extent) would spoil the object's
  // matrix, which is then saved with the document.
  if (!IsFinite(step)) return;
  action->accumulated.Add(step);
  if (action->snap) {
    SnapToolDelta(action->current, action->accumulated, action->mode, action->action,
                  GetViewDisplaySettings()->grid);
  } else {
    action->current = action->accumulated;
  }
  if (!VectorNotEqual(&action->current, &action->last)) return;
  action->Apply(action->current, right);
  action->last = action->current;
  if ((drag.cameraView || drag.isCamera) && !window->IsKeyDown(VK_CONTROL)) {
    window->RedrawViews(0, 1, 1);
    if (window->drawThread.IsOverrun()) {
      drag.cameraView = 0;
      drag.overran = 1;
    }
  } else {
    window->RedrawEdited(0, 1, drag.overran);
  }
  RefreshCoordinates();
  const int32_t toolMode = action->document->GetToolMode();
  if (toolMode >= TOOL_MODE_POINTS && toolMode <= TOOL_MODE_MAGNET && action->action == EDIT_ROTATE) {
    ShowCoordinateAngles(action->current);
  }
}

}  // namespace

ToolActionMaker FindToolAction(int32_t mode) {
  for (const ToolActionEntry& entry : kToolActions) {
    if (entry.mode == mode) return entry.make;
  }
  return nullptr;
}

int32_t AffectsCameraView(Document* document, SceneObject* object, SceneObject* camera, EditorWindow* window) {
  if (!object) return 0;
  const int32_t type = object->GetType();
  if (type == OBJECT_LIGHT) {
    const auto* light = static_cast<const LightData*>(object->GetData());
    if (light && !light->nolight && HasDepthBuffer(window)) return 1;
  } else if (type == OBJECT_CAMERA && object == camera) {
    return 1;
  }
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    if (AffectsCameraView(document, child, camera, window)) return 1;
  }
  return 0;
}

int32_t ToolDragLoop(ToolAction* action, Document* document, EditorWindow* window, int32_t x, int32_t y,
                     int32_t mode) {
  if (!action || !document || !window) return 0;
  // The panes' projections are read and changed below.
  window->StopDrawing();
  action->window = window;
  if (!action->Prepare(document, x, y, mode)) return 0;

  DragState drag;
  SceneObject* camera = document->GetActiveCamera();
  drag.isCamera = action->object && action->object == camera;
  EditorViewState* state = document->GetViewState();
  if (state->paneLayout == ViewPaneSet::kFourPanes && mode == TOOL_MODE_CAMERA && !drag.isCamera) {
    if (action->pane_index == ViewPaneSet::kCameraPane) state->SetPaneKinds(0, 1);
    else state->SetPaneKinds(1, 0);
  }
  if (mode == TOOL_MODE_CAMERA || mode == TOOL_MODE_INVERSE_KINEMATICS) {
    drag.cameraView = 1;
  } else if (mode == TOOL_MODE_OBJECT || mode == TOOL_MODE_OBJECT_AXIS) {
    drag.cameraView = AffectsCameraView(document, action->object, camera, window);
  }
  const int32_t initialCameraView = drag.cameraView;

  action->last = action->accumulated = action->current = Vector();
  int32_t cancelled = 0;
  int32_t button = window->IsKeyDown(1) ? 1 : 2;
  int32_t phases = 0;
  // A release that never comes (a platform without mouse grabs) must not keep
  // the loop turning after the window or the program went.
  while (AnyButtonDown(window) && !cancelled && window->IsOpen() && !QuitFlag) {
    ++phases;
    const int32_t right = window->IsKeyDown(2) ? 1 : 0;
    window->BeginMouseDrag(button);
    if (!action->Start(x, y)) {
      window->EndMouseDrag();
      cancelled = 1;
    } else {
      int32_t dx = 0, dy = 0;
      while (AnyButtonDown(window) && window->MouseDragStep(&dx, &dy)) {
        drag.moved = 1;
        DragStep(action, window, drag, dx, dy, right);
      }
      if (window->EndMouseDrag() == kEscape) cancelled = 1;
    }

    if (cancelled) {
      action->Cancel();
      if (drag.moved) PostEvent(initialCameraView ? DOCUMENT_CHANGED : ACTIVE_OBJECT_CHANGED, 0, 0);
    } else if (drag.moved) {
      const int32_t level = initialCameraView || drag.overran ? DOCUMENT_CHANGED : ACTIVE_OBJECT_CHANGED;
      // A path drag moved keys: the animation they give is part of the drag.
      if (mode == TOOL_MODE_ANIMATION_PATH) {
        PostAnimationOfStep(document, level);
      } else {
        PostEvent(level, 0, 0);
      }
    } else if (!AnyButtonDown(window)) {
      // Only a drag that ends unmoved gives its step back: taken back between
      // phases, the later phases would change the scene without an undo step
      // (and work on an object the undo replaced).
      action->Cancel();
    }
    state->SetPaneKinds(1, 1);
    RefreshCoordinates();
    button = window->IsKeyDown(2) ? 2 : 1;
  }
  // The buttons were up before a phase began: the step of the press goes back.
  if (!phases) action->Cancel();
  return drag.moved || action->changed_anyway ? 1 : 0;
}

int32_t RunViewTool(Document* document, EditorWindow* window, int32_t x, int32_t y, int32_t mode) {
  if (!document || !window) return 0;
  SceneObject* active = document->GetActiveObject();
  if ((mode == TOOL_MODE_OBJECT || mode == TOOL_MODE_MODEL) && active) {
    // A press on a handle of the object's animation path drags that handle.
    Vector* value = nullptr;
    int32_t handle = 0;
    if (PickPathHandle(document, active, x, y, &value, &handle)) mode = TOOL_MODE_ANIMATION_PATH;
  }
  const ToolActionMaker make = FindToolAction(mode);
  if (!make) return 0;
  std::unique_ptr<ToolAction> action(make());
  if (!action) return 0;
  return ToolDragLoop(action.get(), document, window, x, y, mode);
}

}  // namespace vorlan
