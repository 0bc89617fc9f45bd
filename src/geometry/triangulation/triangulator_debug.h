#pragma once
// The triangulator's debug drawing into the editor. The editor installs a pane
// hook at start-up (no upward link): it binds the active document's view state to
// the main window and answers the pane shown, or null.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class TriangulatorDebugView {
 public:
  virtual ~TriangulatorDebugView() = default;
  virtual void SetColor(float r, float g, float b) = 0;
  virtual void DrawLine(const Vector& a, const Vector& b) = 0;
  virtual void DrawPoint(const Vector& p) = 0;
  // After the last drawing of a call: the main window is invalidated.
  virtual void Finish() = 0;
};

using TriangulatorPaneHook = TriangulatorDebugView* (*)();

// Answers the hook installed before.
TriangulatorPaneHook SetTriangulatorPaneHook(TriangulatorPaneHook hook);
// The pane to draw into: null unless the value-4 bit of `DebugFlags` is set, the caller is the GUI thread
// (importers and scripts triangulate on workers) and the hook answers a pane.
TriangulatorDebugView* GetTriangulatorDebugView();
// The pane shown, for other debug drawings with their own flag bit; GUI thread only.
TriangulatorDebugView* GetShownDebugPane();

}  // namespace vorlan
