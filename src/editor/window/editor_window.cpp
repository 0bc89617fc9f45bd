#include "editor/window/editor_window.h"

#include "platform/gui/modal_stack.h"

#include "editor/app_main.h"
#include "editor/draw/triangulator_pane.h"
#include "editor/draw/view_draw_pane.h"
#include "editor/view/view_pane_set.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/bubble_help.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/icon_palettes.h"
#include "platform/os/event_list.h"
#include "platform/os/thread.h"
#include "platform/gui/virtual_keys.h"
#include "render/render_job.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/object_walk.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

int32_t StopEditorRenderThread(int32_t force) {
  RenderJob* job = GetEditorRenderJob();
  if (!job || (!force && !job->IsRunning())) return 0;
  job->End();
  return 1;
}

EditorWindow::EditorWindow() : DrawArea(kMainWindowTemplate) { DefaultLayout(&layout_); }

EditorWindow::~EditorWindow() {
  drawThread.End();
  SetShownPane(nullptr);
}

QWidget* EditorWindow::Open() {
  QWidget* widget = DrawArea::Open();
  if (!widget) return nullptr;
  // Every menu check the window sets marks the icon of the same command.
  if (iconPalettes_) SetHandler(iconPalettes_);
  layout_.placement.valid = 1;
  WindowPlacement::Apply(this, layout_.placement, true);
  SetTimer(kTimerPeriod);
  return widget;
}

int32_t EditorWindow::CanClose() {
  StopDrawing();
  if (closing) return 1;
  StoreLayout();
  return Command(command_ids::kQuit) == 0 ? 1 : 0;
}

int32_t EditorWindow::BeginEvent() {
  Application* application = GetApplication();
  if (!application) return 1;
  EnableBubbleHelp(application->preferences.help != 0);
  // A create command chosen with Shift held skips its options dialog.
  if (ActiveDocument()) application->optionDialogs = IsKeyDown(VK_SHIFT) ? 0 : 1;
  return 1;
}

int32_t EditorWindow::MenuLoop() {
  UpdateMenus();
  return 1;
}

void EditorWindow::Invalidate() {
  if (!IsGuiThread()) {
    SendRedraw(this);
    return;
  }
  DrawArea::Invalidate();
}

void EditorWindow::Redraw() {
  if (!IsGuiThread()) {
    SendRedraw(this);
    return;
  }
  DrawArea::Redraw();
}

int32_t EditorWindow::Resized() {
  // The pictures are replaced: nothing may be drawing into them.
  StopDrawing();
  const int32_t result = DrawArea::Resized();
  if (result) HandlerWindow::Resized();
  return result;
}

void EditorWindow::StopDrawing() {
  StopEditorRenderThread(1);
  drawThread.End();
}

void EditorWindow::SetActiveDocument(Document* document) {
  StopDrawing();
  activeDocument_ = document;
}

Document* EditorWindow::GetActiveDocument() const {
  return activeDocument_ ? activeDocument_ : ActiveDocument();
}

void EditorWindow::StartDraw(int32_t asynchronous, int32_t timeLimit, int32_t editedOnly, int32_t staticIntoFront,
                             int32_t noRestore) {
  if (asynchronous && commandDepth_ > 0) {
    deferred_ = {1, timeLimit, editedOnly, staticIntoFront, noRestore};
    return;
  }
  Document* document = GetActiveDocument();
  if (!document) return;
  drawThread.End();
  StopEditorRenderThread(0);
  EditorViewState* state = document->GetViewState();
  state->UpdateViews();
  drawThread.Prepare(this, document, editedOnly, timeLimit, staticIntoFront, noRestore);
  // The triangulator's debug drawing goes to the pane on show.
  int32_t shown = state->paneLayout == ViewPaneSet::kFourPanes ? ViewPaneSet::kCameraPane : state->paneLayout;
  SetShownPane(&ViewPaneSet::Of(state)->GetPane(shown));
  drawThread.Start(asynchronous != 0, 1);
}

void EditorWindow::RedrawViews(int32_t asynchronous, int32_t timeLimit, int32_t staticIntoFront) {
  StartDraw(asynchronous, timeLimit, 0, staticIntoFront, 0);
}

void EditorWindow::RedrawEdited(int32_t asynchronous, int32_t timeLimit, int32_t noRestore) {
  StartDraw(asynchronous, timeLimit, 1, 1, noRestore);
}

int32_t EditorWindow::OnTimer() {
  Document* document = GetActiveDocument();
  if (!document || drawThread.IsRunning()) return 0;
  // Whoever waits in a modal dialog stopped the draw and may edit the scene
  // when it closes (a manager's question before a delete): no draw meanwhile.
  if (GetModalStack().Depth() > 0) return 0;
  // Until the application's events redraw the views, a new active document is
  // picked up here.
  if (document != drawThread.document) {
    RedrawViews(1, 0, 0);
    return 1;
  }
  if (!drawThread.incomplete) return 0;
  if (ViewDrawPane::CurrentTick() - drawThread.endTick < kIdleRedrawMs) return 0;
  drawThread.incomplete = 0;
  RedrawViews(1, 0, 0);
  return 1;
}

int32_t EditorWindow::Timer(int32_t) {
  OnTimer();
  return 1;
}

void EditorWindow::RedrawOpenGL() {
  if (!GetActiveDocument()) return;
  // An OpenGL frame is drawn where its context lives; software redraws on the job.
  RedrawViews(IsOpenGL() ? 0 : 1, 0, 0);
}

void EditorWindow::SetDocumentTime(const Time& time, int32_t quantize) {
  StopDrawing();
  // Unrestricted: the views show every track, effects included; only stepping
  // through frames restricts.
  if (Document* document = GetActiveDocument()) document->SetTime(time, quantize, 0, 0, 0);
}

void EditorWindow::SetViewLayout(int32_t layout) {
  StopDrawing();
  Document* document = GetActiveDocument();
  if (!document || layout < 0 || layout > ViewPaneSet::kFourPanes) return;
  if (document->GetViewState()->paneLayout == layout) return;
  document->GetViewState()->paneLayout = layout;
  PostEvent(REDRAW_ALL, 0, 0);
}

void EditorWindow::SetDisplayMode(int32_t mode) {
  Document* document = GetActiveDocument();
  if (!document) return;
  StopDrawing();
  document->GetDisplayInfo()->display = mode;
  UpdateDisplayMenu();
  UpdateZBuffers();
  PostEvent(REDRAW_ALL, 0, 0);
}

void EditorWindow::UpdateZBuffers() {
  Document* document = GetActiveDocument();
  if (!document || !IsOpen()) return;
  auto shades = [](const DisplayInfo* display) { return display && display->display < DISPLAY_WIREFRAME; };
  const bool depth = shades(document->GetDisplayInfo()) ||
                     WalkObjects(document->GetFirstObject(), [&](SceneObject* o) { return shades(o->GetDisplayInfo()); });
  Bitmap* back = nullptr;
  Bitmap* front = nullptr;
  GetBack(&back);
  GetFront(&front, 0);
  for (Bitmap* picture : {back, front}) {
    if (!picture) continue;
    if (depth && !picture->HasZBuffer()) picture->AddZBuffer();
    if (!depth) picture->FreeZBuffer();
  }
}

int32_t EditorWindow::EventHook(int32_t level, int32_t p1, int32_t p2) {
  return OnEvent(level, p1, p2);
}

int32_t EditorWindow::OnEvent(int32_t event, int32_t p1, int32_t) {
  Document* document = GetActiveDocument();
  if (!IsOpen() || !document) return 0;
  // The view itself moved: every pane changes, not only the edited objects.
  SceneObject* active = document->GetActiveObject();
  if (event == ACTIVE_OBJECT_CHANGED && active && active == document->GetActiveCamera()) event = DOCUMENT_CHANGED;
  if (event == kEditorRenderDoneEvent) {
    // The editor render drew without OpenGL; the window gets its mode back.
    if (Application* application = GetApplication()) SetOpenGL(application->preferences.savedOpenGL, 0);
    return 1;
  }
  switch (event) {
    case REDRAW_ALL:
    case NEW_ACTIVE_OBJECT:
    case ACTIVE_OBJECT_CHANGED:
    case DOCUMENT_CHANGED:
    case ALL_CHANGED:
      break;
    default:
      return 0;
  }
  // Whatever changed the scene (a drop, a manager's edit) shows in the title.
  UpdateWindowTitle();
  StopEditorRenderThread(0);
  StopDrawing();
  if (event == DOCUMENT_CHANGED || event == ALL_CHANGED) UpdateMenus();
  UpdateZBuffers();
  // Stopping the draw lets timers run, and one may have closed the document.
  document = GetActiveDocument();
  if (!document) return 0;
  // Level 2 asks for the scene to be animated again at its time; what that
  // moves is undone with the edit that asked.
  if (p1 == 2) document->GetUndoBuffer()->AnimateAgain();
  if (event == ACTIVE_OBJECT_CHANGED) {
    RedrawEdited(1, 0, 0);
  } else {
    RedrawViews(1, 0, 0);
  }
  return 1;
}

}  // namespace vorlan
