/*
 * Runs a spline point command on the active object and decides which of these commands the menu
 * offers. A command is bracketed by an undo step: the object is saved, the command runs, and then
 * either the change is posted or the step is taken back. The menu works from three conditions,
 * each narrower than the one before.
 */
#include "editor/window/structure_spline_menu.h"

#include "editor/window/editor_window.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_point_commands.h"
#include "platform/os/event_list.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

constexpr int32_t kToolModeTexture = 3, kToolModeTextureAxis = 4;

}  // namespace

int32_t HandleStructureSplineCommand(DialogWindow* window, int32_t id) {
  if (!IsSplinePointCommand(id)) return 0;
  if (!RequireActiveObject(window)) return 1;
  Document* document = ActiveDocument();
  SceneObject* object = document->GetActiveObject();
  if (object->GetType() != OBJECT_SPLINE) return 1;
  UndoBuffer* undo = document->GetUndoBuffer();
  // Recorded before the command runs, while the object is still unchanged; if that fails, the
  // command does not run.
  if (!undo->AddUndo(UNDO_OBJECT_FULL, object)) return 1;
  if (RunSplinePointCommand(id, object, window)) {
    PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  } else {
    undo->DiscardLast();
  }
  return 1;
}

void UpdateStructureSplineMenu(DialogWindow* window) {
  Document* document = ActiveDocument();
  SceneObject* object = document ? document->GetActiveObject() : nullptr;
  const int32_t mode = document ? document->GetToolMode() : 0;
  const bool elements =
      object && object->GetTag(TAG_POINT) && mode != kToolModeTexture && mode != kToolModeTextureAxis;
  const bool spline = elements && object->GetType() == OBJECT_SPLINE;
  const bool hermite = spline && GetSplineData(object)->type == SPL_HERMITE;
  // With a linear spline active, Hermite-only entries are greyed and the others enabled.
  for (int32_t id : kSplinePointCommandIds) window->EnableMenuItem(id, IsHermiteOnlyCommand(id) ? hermite : spline);
}

}  // namespace vorlan
