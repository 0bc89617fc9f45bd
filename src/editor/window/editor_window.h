#pragma once
// The drawing area of the editor views: it owns the view-draw job and turns
// every redraw request into a stop, a new layout and a new draw.
#include <cstdint>

#include "editor/window/view_draw_thread.h"
#include "platform/gui/draw_area.h"

namespace vorlan {

class Document;

class EditorWindow : public DrawArea {
 public:
  // After a cut-short draw the timer completes the picture once the views
  // have been idle this long.
  static constexpr uint32_t kIdleRedrawMs = 1500;
  // Timer period in hundredths of a second.
  static constexpr int32_t kTimerPeriod = 50;

  EditorWindow();
  ~EditorWindow() override;

  QWidget* Open() override;
  int32_t CanClose() override;
  // Off the GUI thread these post one coalesced repaint and return at once:
  // the GUI thread may be waiting for the job to end.
  void Invalidate() override;
  void Redraw() override;
  int32_t Resized() override;
  int32_t Timer(int32_t period) override;
  void StopDrawing() override;
  // The content redraw; in software mode Resized calls it too.
  void RedrawContent() override { RedrawOpenGL(); }
  void RedrawOpenGL();

  void RedrawViews(int32_t asynchronous, int32_t timeLimit, int32_t staticIntoFront);
  void RedrawEdited(int32_t asynchronous, int32_t timeLimit, int32_t noRestore);
  // Completes a cut-short picture once idle, and shows a newly active document.
  int32_t OnTimer();

  // The document shown: the one set here, else the application's active one.
  Document* GetActiveDocument() const;
  void SetActiveDocument(Document* document);

  ViewDrawThread drawThread;

 private:
  void StartDraw(int32_t asynchronous, int32_t timeLimit, int32_t editedOnly, int32_t staticIntoFront,
                 int32_t noRestore);

  Document* activeDocument_ = nullptr;
};

// Ends the editor render thread; 0 when it was not running and force is 0.
// Until the application makes that thread there is none: 0.
int32_t StopEditorRenderThread(int32_t force);

}  // namespace vorlan
