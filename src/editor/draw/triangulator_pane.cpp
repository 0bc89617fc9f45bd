/*
 * Forwards the triangulator's debug colours, lines and points to one shared pane pointer, which
 * SetShownPane sets and ForgetShownPane clears. The installed hook asks ShownPane at call time, so
 * the pane may change after installation.
 */
#include "editor/draw/triangulator_pane.h"

#include "editor/draw/view_draw_pane.h"
#include "geometry/triangulation/triangulator_debug.h"
#include "platform/gui/draw_area.h"

namespace vorlan {

namespace {

class PaneDebugView : public TriangulatorDebugView {
 public:
  void SetColor(float r, float g, float b) override { pane->SetColor(r, g, b); }
  void DrawLine(const Vector& a, const Vector& b) override { pane->DrawLine(a, b); }
  void DrawPoint(const Vector& p) override { pane->DrawPoint(p); }
  void Finish() override {
    if (pane->window) pane->window->Redraw();
  }

  ViewDrawPane* pane = nullptr;
};

PaneDebugView gDebugView;

// The port is tested as well because the pane's DrawLine and DrawPoint use it without a check of
// their own.
TriangulatorDebugView* ShownPane() {
  return gDebugView.pane && gDebugView.pane->port ? &gDebugView : nullptr;
}

}  // namespace

void InstallTriangulatorPane() {
  SetTriangulatorPaneHook(&ShownPane);
}

void SetShownPane(ViewDrawPane* pane) {
  gDebugView.pane = pane;
}

ViewDrawPane* GetShownPane() { return gDebugView.pane; }

void ForgetShownPane(const ViewDrawPane* pane) {
  if (gDebugView.pane == pane) gDebugView.pane = nullptr;
}

}  // namespace vorlan
