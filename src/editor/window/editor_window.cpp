#include "editor/window/editor_window.h"

#include "editor/app_main.h"
#include "editor/draw/triangulator_pane.h"
#include "editor/draw/view_draw_pane.h"
#include "editor/view/view_pane_set.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/thread.h"
#include "scene/application.h"
#include "scene/document.h"
#include "scene/editor_view_state.h"

namespace vorlan {

int32_t StopEditorRenderThread(int32_t) { return 0; }

EditorWindow::EditorWindow() : DrawArea(kMainWindowTemplate) {}

EditorWindow::~EditorWindow() {
  drawThread.End();
  SetShownPane(nullptr);
}

QWidget* EditorWindow::Open() {
  QWidget* widget = DrawArea::Open();
  if (widget) SetTimer(kTimerPeriod);
  return widget;
}

int32_t EditorWindow::CanClose() {
  StopDrawing();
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
  return DrawArea::Resized();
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

}  // namespace vorlan
