#pragma once
// The Space Control: the keys of one position, scale or direction sequence as
// the x, y and z curves of its value over time, with the speed curve and the
// keys' tangent handles, edited with the mouse, keys and menu 107. The curve
// mathematics and the edits live apart from the window (space_curves.h,
// space_control_edits.h); the main window is reached through CurveViewHost.
#include <cstdint>

#include "animation/timecontrol/curve_view_window.h"
#include "managers/space_control/space_control_edits.h"
#include "managers/space_control/space_curves.h"
#include "platform/gui/scroll_window.h"
#include "platform/math/vector.h"
#include "scene/documents/application.h"
#include "scene/settings/window_layouts.h"
#include "scene/time.h"

namespace vorlan {

class DataStream;
class Document;
class Key;
class Sequence;

inline constexpr int32_t kSpaceControlTemplate = 247;
inline constexpr int32_t kSpaceControlMenu = 107;


class SpaceControl : public ScrollWindow, public LayoutWindow {
 public:
  // Scales, offsets, the tangents switch and the placement live in record (the
  // application's layouts) when given.
  explicit SpaceControl(CurveViewHost* host, SpaceControlLayout* record = nullptr);
  ~SpaceControl() override;

  int32_t GetTemplate() override { return kSpaceControlTemplate; }
  QWidget* Open() override;
  int32_t CanClose() override;
  int32_t Command(int32_t id) override;
  int32_t MenuLoop() override;
  int32_t KeyDown(int32_t key) override;
  void MouseDown(int32_t x, int32_t y, int32_t button) override;
  void DoubleClick(int32_t x, int32_t y) override;
  int32_t BeginEvent() override;
  int32_t EventHook(int32_t level, int32_t p1, int32_t p2) override;
  void Redraw() override;
  // The virtual size is the client size: the window never scrolls.
  void GetScrollLayout() override;
  // The current-time marker is dragged as type 108.
  int32_t DragStart(int32_t x, int32_t y, int32_t* type, void** data) override;
  int32_t DropQuery(int32_t x, int32_t y, int32_t type, void* data) override { return DragOver(x, y, type, data); }
  int32_t Drop(int32_t x, int32_t y, int32_t type, void* data) override;
  virtual int32_t DragOver(int32_t x, int32_t y, int32_t type, void* data);

  void ApplyLayout() override;
  void StoreLayout() override;
  void WriteLayout(DataStream* stream) const;
  void ReadLayout(DataStream* stream);
  const SpaceControlLayout& Layout() const { return *layout_; }
  SpaceControlLayout& MutableLayout() { return *layout_; }

  static Sequence* GetShownSequence() { return FindSpaceSequence(); }
  static int32_t TrackIndex(int32_t trackType) { return SpaceTrackIndex(trackType); }
  // The view of a track type (that of the shown sequence without one) in the
  // present client size; SetView stores its scales and offsets back.
  SpaceView View(int32_t index) const;
  SpaceView ShownView() const;
  void SetView(const SpaceView& view);
  SpacePoint CurveToPixel(double t, double v) const { return ShownView().CurveToPixel(t, v); }
  SpacePoint PixelToCurve(double x, double y) const { return ShownView().PixelToCurve(x, y); }
  SpacePoint PixelDeltaToValue(double dx, double dy) const { return ShownView().PixelDeltaToValue(dx, dy); }
  Key* GetSelectedKey() const { return SpaceKeyAt(GetShownSequence(), selectedKey); }
  // Leaves the index when the key is not in the shown sequence.
  void SelectKey(Key* key);

  // Painting, into the drawing that Redraw begins.
  void Paint();
  void DrawSequence(Sequence* sequence);
  void DrawCurves(const SpaceView& view, const SpaceCurve& curve, const SpaceSampling& sampling);
  void DrawSpeedCurve(const SpaceView& view, const SpaceCurve& curve, const SpaceSampling& sampling);
  // Kinds 0-2 are the x, y and z components, 4 the speed curve.
  void DrawMarker(const SpaceView& view, const SpacePoint& p, int32_t kind, bool highlight);
  void DrawCurveLine(const SpaceView& view, const SpacePoint& p, const SpacePoint& q, int32_t kind, bool highlight);
  void DrawStatusLine();

  int32_t leftMargin = 10;
  Time statusTime;
  Vector statusValue;
  int32_t statusComponent = -1;
  int32_t statusShown = 0;
  int32_t selectedKey = -1;
  int32_t selectedComponent = 0;

 protected:
  // The key's own dialog and the Key dialog; tests answer them.
  virtual int32_t RunKeyEdit(Key* key);
  virtual int32_t RunTimeDialog(Document* document, Time* time, const Time& lower, const Time& upper);
  CurveViewHost* Host() const { return host_; }

 private:
  int32_t CheckSequence(Sequence* sequence);
  int32_t CheckKeySelected(Key* key);
  void Overview(Sequence* sequence);
  void Refresh();
  void TellChanged(int32_t level);
  void DrawGrid(const SpaceView& view);
  void DrawLegend();
  void DrawTimeMarker(const SpaceView& view);
  void DrawKeys(const SpaceView& view, Sequence* sequence);
  // The component curves, or the speed curve, over every pass that reaches the plot.
  void DrawPasses(const SpaceView& view, const SpaceCurve& curve, const SpaceSampling& sampling, bool speed);
  void DrawClippedLine(const SpaceView& view, SpacePoint p, SpacePoint q);
  void InsertKeyAt(Sequence* sequence, int32_t x, int32_t y);
  // Runs the relative tracking while a button is held; 1 when Escape ended it.
  int32_t TrackMouse(int32_t x, int32_t y, SpaceKeyDrag* drag, bool* moved);
  void FormatValue(double value, int32_t index, int32_t decimals, char* out) const;

  CurveViewHost* host_;
  SpaceControlLayout own_;
  SpaceControlLayout* layout_;
  int32_t fps_ = 25;
};

}  // namespace vorlan
