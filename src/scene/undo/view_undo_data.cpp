/*
 * Copies the zoom, the view offset and the active camera's placement into plain values and writes
 * them back on undo.
 */
#include "scene/undo/view_undo_data.h"

#include "scene/documents/document.h"
#include "scene/scene_object.h"

namespace vorlan {

void ViewUndoData::Capture(Document* document) {
  if (!document) return;
  EditorViewState* view = document->GetViewState();
  zoom = view->GetZoom();
  view->GetViewOffset(offset);
  if (SceneObject* camera = document->GetActiveCamera()) {
    position = camera->GetPosition();
    rotation = camera->GetRotation();
    focal = GetCameraFocalLength(camera);
  }
}

void ViewUndoData::Restore(Document* document) const {
  if (!document) return;
  EditorViewState* view = document->GetViewState();
  view->SetViewOffset(offset.x, offset.y, offset.z);
  view->SetZoom(zoom);
  // The record does not name its camera: the values go to whichever camera is active now, even if
  // another one was when they were captured.
  if (SceneObject* camera = document->GetActiveCamera()) {
    camera->SetPosition(position.x, position.y, position.z);
    camera->SetRotation(rotation.x, rotation.y, rotation.z);
    SetCameraFocalLength(camera, focal);
  }
}

}  // namespace vorlan
