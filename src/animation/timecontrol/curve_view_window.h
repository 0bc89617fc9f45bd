#pragma once
// A tool window that plots curves over document time: x is time in seconds, y a
// value. It owns the view transform between curve space and window pixels, the
// plot inside fixed margins, panning and zooming, the time grid, the marker of
// the current time (dragged to set it) and the hooks through which a derived
// window draws and edits its curves.
#include <cstdint>

#include "platform/gui/scroll_window.h"
#include "platform/math/vector.h"
#include "platform/os/window_placement.h"
#include "scene/documents/application.h"
#include "scene/time.h"
#include "scene/settings/window_layouts.h"

namespace vorlan {

class Document;

// What the curve view needs of the main window, which the editor installs.
class CurveViewHost {
 public:
  virtual ~CurveViewHost() = default;
  virtual void StopDrawing() = 0;
  virtual void SetDocumentTime(const Time& time, int32_t quantize) = 0;
  virtual void RedrawViews(int32_t asynchronous, int32_t timeLimit, int32_t staticIntoFront) = 0;
  virtual int32_t ForwardCommand(int32_t id) = 0;
  // The curve view's Ctrl-key map: 1 when the command is the window's own.
  virtual int32_t MapKey(int32_t key, int32_t ctrl, int32_t shift, int32_t* command) = 0;
};

inline constexpr int32_t kCurveViewMarkerDrag = 108;
inline constexpr int32_t kCurveViewMarkerCursor = 114;
inline constexpr float kCurveViewMinScale = 0.1f;
inline constexpr float kCurveViewMaxScale = 10000.0f;

class CurveViewWindow : public ScrollWindow, public LayoutWindow {
 public:
  // The placement lives in record (the application's layouts) when given.
  CurveViewWindow(int32_t templateId, CurveViewHost* host, WindowPlacement* record = nullptr);
  ~CurveViewWindow() override;

  QWidget* Open() override;
  int32_t CanClose() override;
  // Commands the window does not handle go to the main window.
  int32_t Command(int32_t id) override;
  int32_t BeginEvent() override;
  void MouseDown(int32_t x, int32_t y, int32_t button) override;
  int32_t KeyDown(int32_t key) override { return OnKey(key); }
  void Redraw() override;
  int32_t DragStart(int32_t x, int32_t y, int32_t* type, void** data) override;
  // Answers the cursor while the marker is dragged.
  int32_t DropQuery(int32_t x, int32_t y, int32_t type, void* data) override { return DragOver(x, y, type, data); }
  int32_t Drop(int32_t x, int32_t y, int32_t type, void* data) override;
  // The virtual size is the client size: the window never scrolls.
  void GetScrollLayout() override { UpdateSize(); }

  virtual int32_t OnKey(int32_t key);
  virtual int32_t DragOver(int32_t x, int32_t y, int32_t type, void* data);
  void UpdateSize();

  // Hooks of a derived window; empty or 0 here.
  virtual void UpdateMargins() {}
  virtual void DrawTimeAxis();
  virtual void DrawValueAxis() {}
  virtual void DrawLegend(int32_t /*x*/, int32_t /*y*/) {}
  // The mouse position and the total movement of the running drag.
  virtual void DrawDragStatus(int32_t /*x*/, int32_t /*y*/, int32_t /*mouseX*/, int32_t /*mouseY*/,
                              int32_t /*dx*/, int32_t /*dy*/) {}
  virtual void DrawCurves() {}
  // The first pass on a press, the second on a release without movement.
  virtual int32_t SelectAt(int32_t /*x*/, int32_t /*y*/, int32_t /*secondPass*/) { return 0; }
  virtual int32_t BeginDrag() { return 0; }
  // The drag BeginDrag allowed is taken back: what it moved and the step it
  // recorded. For a drag the quit request ended, which is no release.
  virtual void CancelDrag() {}
  virtual void GetDragLimits(float* /*minDx*/, float* /*maxDx*/, float* /*minDy*/, float* /*maxDy*/) {}
  // dx, dy: pixels moved since the last step; the limits are GetDragLimits'.
  virtual void DragSelection(int32_t /*dx*/, int32_t /*dy*/, float /*minDx*/, float /*maxDx*/, float /*minDy*/,
                             float /*maxDy*/) {}
  virtual int32_t InsertAt(int32_t /*x*/, int32_t /*y*/) { return 0; }

  Vector& CurveToScreen(Vector& out, float x, float y, float z) const;
  Vector& ScreenToCurve(Vector& out, float x, float y, float z) const;
  // Window positions; drawn when the line's box meets the plot.
  void DrawLine(const Vector& a, const Vector& b);
  void DrawMarker(const Vector& p);
  // The tick of the time grid in frames and the first tick's frame.
  void ComputeTimeGrid(float x0, float span, int32_t labelWidth, int32_t* tickFrames, double* firstFrame) const;

  void ApplyLayout() override;
  void StoreLayout() override;
  const WindowPlacement& Placement() const { return *placement_; }
  WindowPlacement& MutablePlacement() { return *placement_; }

  // The view state, for the commands and the tests.
  Vector scale{1, 1, 1};
  Vector offset{0, 0, 0};
  Vector rangeMin{0, 0, 0};
  Vector rangeMax{1, 1, 1};
  int32_t marginLeft = 10, marginRight = 10, marginBottom = 10, marginTop = 10;
  int32_t textWidth = 0, textHeight = 0;
  int32_t clientWidth = 0, clientHeight = 0;

 protected:
  CurveViewHost* Host() const { return host_; }
  // Positive plot width and height; pans, zooms and drags need them.
  bool HasPlot() const;
  int32_t PlotRight() const { return clientWidth - marginRight; }
  int32_t PlotBottom() const { return clientHeight - marginBottom; }
  // Marks the active document changed and posts DOCUMENT_CHANGED with 2; after
  // an edit of the curves the animation joins the edit's undo step.
  static void TellChanged(int32_t edited);
  // The time text of seconds at the fps of the last redraw.
  void FormatSeconds(double seconds, char* out) const;

 private:
  // False when the drag was taken back.
  bool TrackDrag(int32_t x, int32_t y, int32_t button);
  void TrackView(int32_t x, int32_t y, int32_t button);
  void Zoom(float factor);
  void Pan(float x, float y);
  void Refresh();
  void DrawPlot();
  void DrawTimeMarker();
  float MarkerX() const;

  CurveViewHost* host_;
  WindowPlacement own_;
  WindowPlacement* placement_;
  Time documentLength_;
  Document* document_ = nullptr;
  int32_t fps_ = 30;
  int32_t dragging_ = 0;
  int32_t dragMouseX_ = 0, dragMouseY_ = 0;
  int32_t dragDx_ = 0, dragDy_ = 0;
};

}  // namespace vorlan
