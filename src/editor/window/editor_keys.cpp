// The main window's keyboard: the keys it handles itself, then its Ctrl-key map.
#include "editor/window/ctrl_key_maps.h"
#include "editor/window/editor_commands.h"
#include "editor/window/editor_window.h"
#include "platform/gui/virtual_keys.h"
#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_list.h"
#include "scene/documents/editor_view_state.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

// These values are compared with the document's edit action, which Return steps through, so they
// must stay in line with what GetEditAction returns.
constexpr int32_t ACTION_MOVE = 0, ACTION_SCALE = 1, ACTION_ROTATE = 2;
// Steps of the view when the keys move it rather than a selection.
constexpr float kViewMoveStep = 50.0f;
constexpr float kViewScaleStep = 0.05f;
constexpr float kViewRotateStep = 0.17453292f;  // 10 degrees
// Both are factors multiplied into the current focal length or zoom, so repeated presses compound:
// two presses of plus give 1.25 * 1.25 = 1.5625 times the start.
constexpr float kZoomIn = 1.25f;
constexpr float kZoomOut = 0.75f;

// The perspective and four-pane layouts show the camera; the others a parallel view.
bool ShowsCamera(const Document* document) {
  // GetViewState needs a non-const document, hence the cast; the state is only read here.
  const int32_t layout = const_cast<Document*>(document)->GetViewState()->paneLayout;
  return layout == 3 || layout == 4;
}

// Returns the unsigned size of one arrow press. A selection uses the grid preferences, or fixed
// defaults when there is no application; the view uses its own constants. Rotation is in radians,
// so the 0.0872665 default is 5 degrees. An unknown action yields 0, which makes the whole delta
// zero.
float StepOf(int32_t action, bool selection) {
  const Application* application = GetApplication();
  switch (action) {
    case ACTION_MOVE:
      return selection ? (application ? application->preferences.display.grid.moveStep : 10.0f) : kViewMoveStep;
    case ACTION_SCALE:
      return selection ? (application ? application->preferences.display.grid.scaleStep : 0.1f) : kViewScaleStep;
    case ACTION_ROTATE:
      return selection ? (application ? application->preferences.display.grid.rotateStep : 0.0872665f)
                       : kViewRotateStep;
    default:
      return 0.0f;
  }
}

// Puts the signed step on exactly one axis and leaves the others at 0. Right and Up are positive,
// Left and Down negative. Shift sends either pair to z, so with h = 10, Shift+Down gives (0, 0,
// -10) while plain Down gives (0, -10, 0).
Vector ArrowDelta(int32_t key, int32_t shift, float h) {
  const bool positive = key == VK_RIGHT || key == VK_UP;
  const float s = positive ? h : -h;
  if (shift) return Vector(0.0f, 0.0f, s);
  if (key == VK_LEFT || key == VK_RIGHT) return Vector(s, 0.0f, 0.0f);
  return Vector(0.0f, s, 0.0f);
}

// The Texture tool shifts and stretches the mapping on the surface; the Texture
// Axis tool moves, sizes and turns the projection itself.
void MoveTexture(Document* document, int32_t mode, int32_t action, const Vector& d) {
  Tag* tag = document->GetActiveTextureTag();
  TextureTagData* texture = document->GetActiveTextureTagData();
  // The undo step is added last, only once both the tag and its data are known to exist, and
  // before any value changes. If it cannot be added, the texture is left alone.
  if (!tag || !texture || !document->GetUndoBuffer()->AddUndo(UNDO_TAG_DATA, tag)) return;
  if (mode == 3) {
    if (action == ACTION_MOVE) {
      // Offsets take a hundredth of the step: a move step of 10 shifts the mapping by 0.1. Only x
      // and y count here, so a Shift+arrow delta, which lies on z, changes neither offset nor
      // length.
      texture->off_x += 0.01f * d.x;
      texture->off_y += 0.01f * d.y;
    } else if (action == ACTION_SCALE) {
      texture->len_x *= 1.0f + d.x;
      texture->len_y *= 1.0f + d.y;
    }
  } else if (action == ACTION_MOVE) {
    const Vector& p = texture->position;
    texture->SetPosition(p.x + d.x, p.y + d.y, p.z + d.z);
  } else if (action == ACTION_SCALE) {
    const Vector& s = texture->size;
    texture->SetScale(s.x * (1.0f + d.x), s.y * (1.0f + d.y), s.z * (1.0f + d.z));
  } else if (action == ACTION_ROTATE) {
    const Vector& a = texture->angles;
    texture->SetRotation(a.x + d.x, a.y + d.y, a.z + d.z);
  }
  document->SetChanged();
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
}

// Moves, scales or turns the active object (or its selected elements).
void MoveSelection(Document* document, SceneObject* object, int32_t action, const Vector& d) {
  const int32_t mode = document->GetToolMode();
  UndoBuffer* undo = document->GetUndoBuffer();
  if (mode == 3 || mode == 4) {
    MoveTexture(document, mode, action, d);
    return;
  }
  if (IsElementMode(mode)) {
    // Element edits record the full object, while the object branch below records only its data.
    // In both cases a failed undo step cancels the edit.
    if (!undo->AddUndo(UNDO_OBJECT_FULL, object)) return;
    Matrix m;
    if (action == ACTION_MOVE) {
      MatrixTranslation(m, d);
    } else if (action == ACTION_SCALE) {
      // Adding 1 turns the delta into factors: a step of 0.1 with Right gives (1.1, 1, 1), so the
      // untouched axes keep their size.
      MatrixScaling(m, Vector(1.0f + d.x, 1.0f + d.y, 1.0f + d.z));
    } else if (action == ACTION_ROTATE) {
      HpbToMatrix(m, d.x, d.y, d.z);
    }
    object->ApplyTransform(object, m, 1, 1, mode);
  } else {
    if (!undo->AddUndo(UNDO_OBJECT_DATA, object)) return;
    if (action == ACTION_MOVE) {
      const Vector& p = object->GetPosition();
      object->SetPosition(p.x + d.x, p.y + d.y, p.z + d.z);
    } else if (action == ACTION_SCALE) {
      const Vector& s = object->GetScale();
      // Scale is multiplied whereas position and rotation are added to, so the step is relative: a
      // scale of 2 with a step of 0.1 becomes 2.2.
      object->SetScale(s.x * (1.0f + d.x), s.y * (1.0f + d.y), s.z * (1.0f + d.z));
    } else if (action == ACTION_ROTATE) {
      const Vector& r = object->GetRotation();
      object->SetRotation(r.x + d.x, r.y + d.y, r.z + d.z);
    }
  }
  document->SetChanged();
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
}

// Moves the view: the camera in the perspective layouts, else the parallel panes.
void MoveView(Document* document, int32_t action, const Vector& d) {
  if (!document->GetUndoBuffer()->AddUndo(kUndoView, document)) return;
  EditorViewState* state = document->GetViewState();
  // The camera is null both in parallel layouts and when a camera layout has no active camera, so
  // the branches below must allow for either.
  SceneObject* camera = ShowsCamera(document) ? document->GetActiveCamera() : nullptr;
  if (action == ACTION_SCALE) {
    // Only one component of d is nonzero, so the sum picks up whichever arrow was pressed: Right
    // or Up gives 1.05, Left or Down 0.95.
    const float factor = d.x + d.y + d.z + 1.0f;
    if (camera) {
      SetCameraFocalLength(camera, GetCameraFocalLength(camera) * factor);
    } else {
      state->SetZoom(state->GetZoom() * factor);
    }
  } else if (action == ACTION_ROTATE) {
    if (camera) {
      const Vector& r = camera->GetRotation();
      camera->SetRotation(r.x + d.x, r.y + d.y, r.z + d.z);
    }
  } else if (camera) {
    const Vector& p = camera->GetPosition();
    camera->SetPosition(p.x + d.x, p.y + d.y, p.z + d.z);
  } else if (!ShowsCamera(document)) {
    // The layout is tested again so that a camera layout without a camera does not shift the
    // parallel panes' offset.
    Vector offset;
    state->GetViewOffset(offset);
    state->SetViewOffset(offset.x + d.x, offset.y + d.y, offset.z + d.z);
  }
  state->UpdateViews();
  PostEvent(DOCUMENT_CHANGED, 0, 0);
}

}  // namespace

int32_t EditorWindow::KeyDown(int32_t key) { return OnKey(key); }

int32_t EditorWindow::OnKey(int32_t key) {
  return OnKeyWith(key, IsKeyDown(VK_CONTROL) ? 1 : 0, IsKeyDown(VK_SHIFT) ? 1 : 0);
}

// Modifiers come in as arguments, so the result does not depend on reading the keyboard here.
// Returns 1 only for Tab and Escape, and 0 for other keys, even handled ones, or when there is no
// document.
int32_t EditorWindow::OnKeyWith(int32_t key, int32_t ctrl, int32_t shift) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  int32_t result = 0;
  switch (key) {
    case VK_BACK:
    case VK_DELETE:
      SendCommand(command_ids::kDelete);
      break;
    case VK_TAB:
      CycleDocument(shift);
      result = 1;
      break;
    case VK_RETURN:
      // The modulo wraps the last action back to 0. The new action decides what the next arrow key
      // does in MoveByArrow.
      document->SetEditAction((document->GetEditAction() + 1) % kEditActionCount);
      break;
    case VK_ESCAPE:
      StopEditorRenderThread(1);
      StopDrawing();
      result = 1;
      break;
    case VK_SPACE:
      // Space toggles: the first press enters the camera tool, the next returns to the previous
      // tool mode.
      document->SetToolMode(document->GetToolMode() == TOOL_CAMERA ? document->GetPreviousToolMode() : TOOL_CAMERA);
      UpdateToolMenu();
      PostEvent(DOCUMENT_CHANGED, 0, 0);
      break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      MoveByArrow(document, key, shift);
      break;
    case VK_OEM_PLUS:
    case VK_OEM_MINUS:
      ZoomByKey(document, key == VK_OEM_PLUS ? kZoomIn : kZoomOut);
      break;
    default: {
      int32_t command = 0;
      // Ctrl matters only for keys that reach this default case; the cases above ignore it. The
      // command is sent only when the map reports a match.
      if (CtrlKeyMapMainWindow(key, ctrl, shift, &command)) SendCommand(command);
      break;
    }
  }
  SetMouseCursor(MOUSE_ARROW);
  return result;
}

void EditorWindow::CycleDocument(int32_t backwards) {
  StopDrawing();
  StopEditorRenderThread(1);
  Application* application = GetApplication();
  Document* active = ActiveDocument();
  if (!application || !active) return;
  const int32_t count = application->GetDocumentCount();
  int32_t index = 0;
  while (index < count && application->GetDocument(index) != active) ++index;
  // Adding count before the modulo keeps the index from going negative: with three documents,
  // backwards from 0 gives (0 + 3 - 1) % 3 = 2, and forwards from 2 gives 0.
  index = backwards ? (index + count - 1) % count : (index + 1) % count;
  GetEventList().Init();
  ActivateDocument(application->GetDocument(index));
  GetEventList().Init();
  // Posted after the second Init, so that the reset of the event list comes before this event and
  // not after it.
  PostEvent(ALL_CHANGED, 0, 0);
}

void EditorWindow::MoveByArrow(Document* document, int32_t key, int32_t shift) {
  StopDrawing();
  const int32_t action = document->GetEditAction();
  SceneObject* object = document->GetActiveObject();
  // Arrows act on the active object unless there is none or the camera tool is on; then they move
  // the view. The same flag picks the step size, so steps and target always match.
  const bool selection = object && document->GetToolMode() != TOOL_CAMERA;
  const Vector d = ArrowDelta(key, shift, StepOf(action, selection));
  if (selection) {
    MoveSelection(document, object, action, d);
  } else {
    MoveView(document, action, d);
  }
}

void EditorWindow::ZoomByKey(Document* document, float factor) {
  StopDrawing();
  // The view is recorded before it changes, and stays as it was if that fails.
  if (!document->GetUndoBuffer()->AddUndo(kUndoView, document)) return;
  EditorViewState* state = document->GetViewState();
  if (ShowsCamera(document)) {
    SceneObject* camera = document->GetActiveCamera();
    SetCameraFocalLength(camera, GetCameraFocalLength(camera) * factor);
  } else {
    state->SetZoom(state->GetZoom() * factor);
  }
  state->UpdateViews();
  PostEvent(DOCUMENT_CHANGED, 0, 0);
}

}  // namespace vorlan
