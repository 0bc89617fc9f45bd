/*
 * Fits the main window's functions to the CommandHandler signature and enters them in the table.
 * The dispatch hands over a general DialogWindow, which the small adapters turn into the
 * EditorWindow these functions expect. The result of the function becomes the handler's answer,
 * and so decides whether the entry's event is posted.
 */
#include "editor/commands/main_window_commands.h"

#include "editor/command_table.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/edit_commands.h"
#include "editor/window/editor_window.h"
#include "editor/window/position_track_spline.h"
#include "editor/window/render_control.h"
#include "editor/window/walkthrough.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

// Gives null for a null window and for one of another class. Apart from the walkthrough, the
// adapters hand that null on to the function they call.
EditorWindow* AsEditor(DialogWindow* window) { return dynamic_cast<EditorWindow*>(window); }

// The choice is a template parameter because a CommandHandler is a plain function pointer with no
// room for an extra argument; each value gives a handler of its own.
template <int32_t ActiveObjectOnly>
int32_t CmdRenderView(Document*, DialogWindow* window) {
  return RenderViewToEditor(AsEditor(window), ActiveObjectOnly);
}

int32_t CmdRenderRegion(Document*, DialogWindow* window) { return RenderRegionToEditor(AsEditor(window)); }
int32_t CmdRenderWindow(Document*, DialogWindow* window) { return RenderToPictureWindow(AsEditor(window)); }
int32_t CmdBatchRender(Document*, DialogWindow* window) { return StartBatchRender(AsEditor(window)); }

// The walk needs the perspective pane on show.
int32_t CmdWalkthrough(Document* document, DialogWindow* window) {
  EditorWindow* editor = AsEditor(window);
  // The layout is read before the editor is tested, so the command needs a document in any case.
  const int32_t layout = document->GetViewState()->paneLayout;
  if (!editor || (layout != ViewPaneSet::kCameraPane && layout != ViewPaneSet::kFourPanes)) return 0;
  VirtualWalkthrough(editor);
  return 1;
}

int32_t CmdSplineToTrack(Document* document, DialogWindow* window) {
  // Answers 0 before anything is posted, so a failed conversion starts no animation.
  if (!SplineToPositionTrack(document, window)) return 0;
  // The track animates the object at once, within the command's step.
  PostAnimationOfStep(document, ACTIVE_OBJECT_CHANGED);
  return 1;
}

int32_t CmdSelectArea(Document*, DialogWindow* window) { return SelectArea(AsEditor(window)); }
int32_t CmdAlignToObject(Document* document, DialogWindow* window) { return AlignToObject(document, AsEditor(window)); }
int32_t CmdAlignToPoint(Document* document, DialogWindow* window) { return AlignToPoint(document, AsEditor(window)); }
int32_t CmdAnimationObject(Document* document, DialogWindow* window) {
  return MakeAnimationObject(document, AsEditor(window));
}

}  // namespace

void RegisterMainWindowCommands() {
  // {id, level, needsObject, undoKind, handler, event}
  AddCommand({command_ids::kRenderPictureAll, 3, 0, 0, &CmdRenderView<0>, 0});
  // Same function as above with the parameter 1, hence also the active object as a condition.
  AddCommand({command_ids::kRenderPictureActiveObject, 3, 1, 0, &CmdRenderView<1>, 0});
  AddCommand({command_ids::kRenderRegion, 3, 0, 0, &CmdRenderRegion, 0});
  AddCommand({command_ids::kNewWindow, 3, 0, 0, &CmdRenderWindow, 0});
  AddCommand({command_ids::kBatchRendering, 3, 0, 0, &CmdBatchRender, 0});
  AddCommand({command_ids::kVirtualWalkthrough, 1, 0, 0, &CmdWalkthrough, 0});
  // This function already has the handler signature and needs no adapter.
  AddCommand({command_ids::kPositionTrackToSpline, 3, 1, 0, &PositionTrackToSpline, NEW_ACTIVE_OBJECT});
  // The handler posts ACTIVE_OBJECT_CHANGED itself, so the event here stays 0. The undo kind lets
  // the dispatch open the step that the animation also belongs to.
  AddCommand({command_ids::kSplineToPositionTrack, 2, 1, UNDO_OBJECT_FULL, &CmdSplineToTrack, 0});
  AddCommand({command_ids::kAnimationObject, 2, 1, 0, &CmdAnimationObject, DOCUMENT_CHANGED});
  AddCommand({command_ids::kSelectArea, 2, 0, 0, &CmdSelectArea, 0});
  // Both alignments leave the undo step to the dispatch, which records UNDO_OBJECT_DATA around
  // them.
  AddCommand({command_ids::kToolsAlignToObject, 3, 1, UNDO_OBJECT_DATA, &CmdAlignToObject, ACTIVE_OBJECT_CHANGED});
  AddCommand({command_ids::kAlignToPoint, 3, 1, UNDO_OBJECT_DATA, &CmdAlignToPoint, ACTIVE_OBJECT_CHANGED});
}

}  // namespace vorlan
