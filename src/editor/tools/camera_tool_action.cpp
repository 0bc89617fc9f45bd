/*
 * Turns mouse drags into changes of the active camera or, outside the camera pane, of the view's
 * offset and zoom. Begin records the undo step and the pivot, and Start then switches to the
 * camera and stores the starting values. ComputeDelta converts pixels to a vector that Apply adds
 * to those values, so Apply expects the total since Start, not the latest step. Rotation also
 * moves the camera, to keep the pivot where it was in the view.
 */
#include "editor/tools/camera_tool_action.h"

#include "editor/draw/view_draw_pane.h"
#include "editor/tools/screen_delta.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/view_draw_thread.h"
#include "objects/camera_object.h"
#include "platform/math/rotation.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

Vector Sum(const Vector& a, const Vector& b) {
  Vector out;
  return VectorAdd(out, a, b);
}

// The orientation of the object's global matrix without any scale, with the
// global position as offset.
Matrix UnscaledGlobal(const SceneObject* object) {
  Matrix m, local, global;
  object->GetLocalMatrixUnscaled(m);
  for (const SceneObject* up = object->GetUp(); up; up = up->GetUp()) {
    // Parents multiply from the left, nearest first, so the loop ends with the root's axes
    // outermost.
    MatrixMul(m, up->GetLocalMatrixUnscaled(local), m);
  }
  // The unscaled chain ignores how parents' scales stretch distances, so its offset is replaced: a
  // child at x = 10 under a parent scaled by 2 stands at 20, not 10.
  m.offset = object->GetGlobalMatrix(global).offset;
  return m;
}

}  // namespace

bool CameraToolAction::InCameraPane() const { return pane_index == ViewPaneSet::kCameraPane; }

// A missing object, another type or absent camera data counts as central. A false result therefore
// guarantees camera data, which Start relies on when it reads the focal value unchecked.
bool CameraToolAction::IsCentralCamera() const {
  if (!object || object->GetType() != OBJECT_CAMERA) return true;
  const auto* info = static_cast<const CameraInfo*>(object->GetData());
  return !info || info->GetProjection() == PROJECTION_CENTRAL;
}

Vector& CameraToolAction::ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) {
  const float fx = float(dx), fy = float(dy);
  Vector v = right ? Vector(0.0f, 0.0f, -fx) : Vector(fx, fy, 0.0f);
  switch (action) {
    case EDIT_ROTATE:
      VectorMulReal(out, v, -kRotatePerPixel);
      break;
    case EDIT_SCALE:
      VectorMulReal(out, v, -kScalePerPixel);
      break;
    case EDIT_MOVE:
      if (right && (!InCameraPane() || !IsCentralCamera())) {
        // A zoom step.
        out.Fill(-fx * kScalePerPixel);
        break;
      }
      if (object_system) {
        // Locks act on the screen vector here, before the conversion, and the early return keeps
        // them from being applied again to the world result.
        ApplyAxisLocks(v);
        return ScreenDeltaToWorld(out, v, &GetViewDisplaySettings()->grid, pane);
      }
      ScreenDeltaToWorld(out, v, &GetViewDisplaySettings()->grid, pane);
      break;
    default:
      out = Vector();
      break;
  }
  ApplyAxisLocks(out);
  return out;
}

int32_t CameraToolAction::Begin(int32_t, int32_t) {
  // Recorded before anything changes; on failure the pivot stays as it was.
  if (!RecordUndo(kUndoView, document)) return 0;
  pivot_matrix.SetIdentity();
  // Must happen before Start, which points object at the camera: the pivot comes from whatever
  // object was set until then.
  if (object) object->GetGlobalMatrix(pivot_matrix);
  return 1;
}

int32_t CameraToolAction::Start(int32_t, int32_t) {
  current = last = accumulated = Vector();
  if (object_system) {
    pane->WorldToCamera(&pivot_in_camera, pivot_matrix.offset.x, pivot_matrix.offset.y, pivot_matrix.offset.z);
  } else {
    Matrix toCamera;
    // This offset is the world origin in camera space, so without the object system the origin is
    // the pivot.
    pivot_in_camera = pane->GetWorldToCameraMatrix(&toCamera)->offset;
  }
  object = document->GetActiveCamera();
  if (!object) return 0;
  object->GetGlobalMatrix(camera_matrix);
  snap = 1;

  EditorViewState* state = document->GetViewState();
  if (!InCameraPane()) {
    state->GetViewOffset(start_position);
    start_zoom.Fill(state->GetZoom());
    start_rotation = Vector();
    object_system = 0;
    snap = 0;
  } else if (!IsCentralCamera()) {
    start_position = object->GetPosition();
    start_zoom.Fill(static_cast<const CameraInfo*>(object->GetData())->GetFocal());
    start_rotation = object->GetRotation();
  } else {
    // The position is kept in the frame Apply writes it back in: local for SetPosition, global for
    // SetMg.
    if (object_system) {
      start_position = object->GetPosition();
      start_rotation = object->GetRotation();
    } else {
      start_position = camera_matrix.offset;
      MatrixToHpb(start_rotation, camera_matrix);
    }
    start_zoom.Fill(GetCameraFocalLength(object));
  }
  return 1;
}

void CameraToolAction::ApplyParallel(const Vector& d, int32_t right) {
  EditorViewState* state = document->GetViewState();
  // A left drag with the rotate action matches neither branch and leaves the view as it is.
  if (right || action == EDIT_SCALE) {
    Vector factors;
    state->SetZoom(ScaleDeltaToFactors(factors, d).x * start_zoom.x);
  } else if (action == EDIT_MOVE) {
    state->SetViewOffset(start_position.x + d.x, start_position.y + d.y, start_position.z + d.z);
  }
}

int32_t CameraToolAction::Apply(const Vector& d, int32_t right) {
  if (!InCameraPane()) {
    ApplyParallel(d, right);
    return 1;
  }
  // ComputeDelta puts a left drag in x and a right drag in z with opposite signs, so d.x - d.z
  // changes the factor equally for both.
  if (action == EDIT_SCALE) {
    // Both buttons: moving right lengthens the lens.
    SetCameraFocalLength(object, start_zoom.x * (1.0f + d.x - d.z));
  } else if (action == EDIT_MOVE && right && !IsCentralCamera()) {
    SetCameraFocalLength(object, start_zoom.x * (1.0f + d.x));
  } else if (action == EDIT_MOVE) {
    Vector p = Sum(start_position, d);
    ClampVector(p);
    if (object_system) {
      object->SetPosition(p.x, p.y, p.z);
    } else {
      Matrix m;
      HpbToMatrix(m, start_rotation.x, start_rotation.y, start_rotation.z);
      m.offset = p;
      object->SetMg(m);
    }
  } else if (action == EDIT_ROTATE) {
    Turn(d);
  }
  return 1;
}

// Turns from the starting angles, then shifts the camera by the pivot's drift in camera space. If
// a turn takes the pivot from (0, 0, 300) to (300, 0, 0), the change is (300, 0, -300); moving the
// camera by that, converted to a world direction, puts the pivot back at (0, 0, 300).
void CameraToolAction::Turn(const Vector& d) {
  const Vector angles = Sum(start_rotation, d);
  object->SetRotation(angles.x, angles.y, angles.z);
  // The following steps project through the turned camera.
  pane->SetCameraMatrix(UnscaledGlobal(object));

  Matrix parent;
  // Without a parent the identity stays, and the global position below is also the local one.
  parent.SetIdentity();
  if (SceneObject* up = object->GetUp()) up->GetGlobalMatrix(parent);
  Vector now;
  if (object_system) {
    pane->WorldToCamera(&now, pivot_matrix.offset.x, pivot_matrix.offset.y, pivot_matrix.offset.z);
  } else {
    Matrix toCamera;
    now = pane->GetWorldToCameraMatrix(&toCamera)->offset;
  }
  Vector change, shift;
  VectorSub(change, now, pivot_in_camera);
  pane->CameraToWorldDirection(&shift, change.x, change.y, change.z);

  Matrix global, parentInverse;
  object->GetGlobalMatrix(global);
  MatrixInvert(parentInverse, parent);
  Vector position;
  // SetPosition takes parent coordinates, so the shifted global position goes through the parent's
  // inverse first.
  MatrixMulVector(position, parentInverse, Sum(global.offset, shift));
  object->SetPosition(position.x, position.y, position.z);
}

}  // namespace vorlan
