/*
 * Flies the active camera in steps for as long as the mouse drag goes on, then puts it back where
 * it stood. NextStep supplies the pointer travel and decides when the walk ends; the loop turns
 * travel, arrows and speed keys into a new position and rotation and redraws. Only the speed
 * carries over from step to step, while place and direction live in the camera itself.
 */
#include "editor/window/walkthrough.h"

#include "editor/view/view_pane_set.h"
#include "editor/window/editor_window.h"
#include "platform/gui/virtual_keys.h"
#include "platform/math/matrix.h"
#include "platform/os/event_list.h"
#include "platform/os/thread.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {

// Pointer pixels to steering units, steering units to turn radians and to
// slide units.
constexpr float kPointerScale = 0.1f;
constexpr float kTurnScale = 0.01f;
constexpr float kSlideScale = 10.0f;
constexpr int32_t kLeftButton = 1;
constexpr int32_t kRightButton = 2;

// One tracked step; false once the tracking ends. A button pressed during the
// walk ends it when it goes up again.
bool NextStep(EditorWindow* window, int32_t* dx, int32_t* dy, bool* buttonSeen) {
  // The quit flag comes first, so a quitting program does not ask for another drag step.
  if (QuitFlag.load() || !window->MouseDragStep(dx, dy)) return false;
  const bool held = window->IsKeyDown(kLeftButton) || window->IsKeyDown(kRightButton);
  if (held) *buttonSeen = true;
  // With no button seen yet the walk goes on, so it can start and run with the keys alone.
  return held || !*buttonSeen;
}

}  // namespace

void VirtualWalkthrough(EditorWindow* window) {
  Document* document = window ? window->GetActiveDocument() : nullptr;
  if (!document) return;
  EditorViewState* state = document->GetViewState();
  // Only the camera pane is drawn during the walk; the parallel panes come back after it.
  state->SetPaneKinds(0, 1);
  window->ToFront();
  float speed = 0.0f;
  window->BeginMouseDrag(-1);
  SceneObject* camera = document->GetActiveCamera();
  const Vector startPosition = camera ? camera->GetPosition() : Vector();
  const Vector startRotation = camera ? camera->GetRotation() : Vector();
  state->UpdateViews();
  int32_t dx = 0, dy = 0;
  bool buttonSeen = false;
  while (camera && NextStep(window, &dx, &dy, &buttonSeen)) {
    if (window->IsKeyDown(VK_OEM_PLUS) || window->IsKeyDown(kLeftButton)) speed += kWalkSpeedStep;
    if (window->IsKeyDown(VK_OEM_MINUS) || window->IsKeyDown(kRightButton)) speed -= kWalkSpeedStep;
    if (window->IsKeyDown(VK_SPACE)) speed = 0.0f;
    // Ten pixels to the right give sx = -1, which the turn below makes +0.01 radians of
    // rotation.x.
    float sx = -float(dx) * kPointerScale;
    if (window->IsKeyDown(VK_LEFT)) {
      sx -= 1.0f;
    } else if (window->IsKeyDown(VK_RIGHT)) {
      sx += 1.0f;
    }
    float sy = float(dy) * kPointerScale;
    if (window->IsKeyDown(VK_UP)) {
      sy += 1.0f;
    } else if (window->IsKeyDown(VK_DOWN)) {
      sy -= 1.0f;
    }
    Matrix view;
    // Read anew in each step, because the turn of the step before changes the axes to move along.
    ViewPaneSet::Of(state)->GetPane(ViewPaneSet::kCameraPane).GetCameraMatrix(&view);
    Vector position = camera->GetPosition();
    Vector rotation = camera->GetRotation();
    Vector step;
    if (window->IsKeyDown(VK_SHIFT)) {
      position.Add(VectorMulReal(step, view.v1, kSlideScale * sx));
      position.Add(VectorMulReal(step, view.v2, kSlideScale * sy));
    } else {
      rotation.x -= sx * kTurnScale;
      rotation.y -= sy * kTurnScale;
    }
    // Speed counts per step, not per second: plus held for three steps moves the camera 0.4, 0.8
    // and 1.2.
    position.Add(VectorMulReal(step, view.v3, speed));
    camera->SetPosition(position.x, position.y, position.z);
    camera->SetRotation(rotation.x, rotation.y, rotation.z);
    window->RedrawViews(0, 1, 1);
  }
  window->EndMouseDrag();
  state->SetPaneKinds(1, 1);
  if (camera) {
    camera->SetPosition(startPosition.x, startPosition.y, startPosition.z);
    camera->SetRotation(startRotation.x, startRotation.y, startRotation.z);
  }
  PostEvent(REDRAW_ALL, 0, 0);
}

}  // namespace vorlan
