// The curve view's keys, mouse and current-time marker drag.
#include <algorithm>

#include "animation/timecontrol/curve_view_window.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/thread.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {
namespace {

enum : int32_t {
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyPlus = 187,
  kKeyMinus = 189,
};

// Mouse buttons as the key-state query knows them.
enum : int32_t { kLeftButton = 1, kRightButton = 2 };
// What the end of a drag answers when Escape or the quit ended it.
constexpr int32_t kDragEscaped = 27;

constexpr float kZoomIn = 1.02f;
// Not the exact inverse of zooming in: one step each way leaves 1.02 * 0.98 = 0.9996 of the scale.
constexpr float kZoomOut = 0.98f;
constexpr float kMouseZoomPerPixel = 0.001f;
constexpr float kArrowStep = 10.0f;
constexpr int32_t kMarkerReach = 5;

float LimitScale(float s) { return std::clamp(s, kCurveViewMinScale, kCurveViewMaxScale); }

Vector Difference(const Vector& a, const Vector& b) { return Vector(a.x - b.x, a.y - b.y, a.z - b.z); }

}  // namespace

// Takes the curve distance between the pixel (x, y) and the pixel (0, 0), so the same number of
// pixels moves the offset further when the view is zoomed out.
void CurveViewWindow::Pan(float x, float y) {
  Vector a, b;
  const Vector d = Difference(ScreenToCurve(a, x, y, 0.0f), ScreenToCurve(b, 0.0f, 0.0f, 0.0f));
  offset = Vector(offset.x + d.x, offset.y + d.y, offset.z + d.z);
}

// x and y are limited separately, so once one of them reaches its limit the proportions change. z
// has no limit.
void CurveViewWindow::Zoom(float factor) {
  scale = Vector(LimitScale(scale.x * factor), LimitScale(scale.y * factor), scale.z * factor);
}

int32_t CurveViewWindow::OnKey(int32_t key) {
  switch (key) {
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown:
    case kKeyPlus:
    case kKeyMinus:
      // A window without a plot has no pixels to pan or zoom by.
      if (!HasPlot()) return 1;
      if (key == kKeyLeft || key == kKeyRight) {
        Pan(key == kKeyLeft ? -kArrowStep : kArrowStep, 0.0f);
      } else if (key == kKeyUp || key == kKeyDown) {
        Pan(0.0f, key == kKeyUp ? -kArrowStep : kArrowStep);
      } else {
        Zoom(key == kKeyPlus ? kZoomIn : kZoomOut);
      }
      Refresh();
      return 1;
    default: break;
  }
  // A nonzero answer from MapKey marks a command of this window. With answer 0, a command that was
  // still filled in goes on to the host, and without a host nothing happens.
  int32_t command = 0;
  const int32_t own = host_ ? host_->MapKey(key, IsKeyDown(VK_CONTROL), IsKeyDown(VK_SHIFT), &command) : 0;
  if (own) {
    SendCommand(command);
  } else if (command && host_) {
    host_->ForwardCommand(command);
  }
  return 1;
}

void CurveViewWindow::MouseDown(int32_t x, int32_t y, int32_t button) {
  if (!ActiveDocument() || !HasPlot()) return;
  // An insertion doesn't end the press: the selection test below runs at the same spot, so the
  // press can go on into a drag.
  if (IsKeyDown(VK_CONTROL) && InsertAt(x, y)) {
    Redraw();
    TellChanged(1);
  }
  if (SelectAt(x, y, 0)) {
    if (!BeginDrag()) return;
    if (TrackDrag(x, y, button)) TellChanged(1);
  } else {
    TrackView(x, y, button);
    TellChanged(0);
  }
}

// Returns false only when a quit broke the drag off, and MouseDown then reports no change.
bool CurveViewWindow::TrackDrag(int32_t x, int32_t y, int32_t button) {
  BeginMouseDrag(button == 2 ? kRightButton : kLeftButton);
  dragging_ = 1;
  int32_t totalX = 0, totalY = 0;
  bool moved = false;
  int32_t dx, dy;
  while (MouseDragStep(&dx, &dy)) {
    if (!dx && !dy) continue;
    float limits[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
    GetDragLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
    // The steps count against the mouse's movement, hence the minus signs: a dx of -3 moves the
    // selection by 3 and makes totalX 3.
    DragSelection(-dx, -dy, limits[0], limits[1], limits[2], limits[3]);
    totalX -= dx;
    totalY -= dy;
    dragMouseX_ = x + totalX;
    dragMouseY_ = y + totalY;
    dragDx_ = totalX;
    dragDy_ = totalY;
    moved = true;
    Refresh();
  }
  // The steps test the quit before the button: set now, it ended them.
  const bool quit = QuitFlag != 0;
  const int32_t ended = EndMouseDrag();
  dragging_ = 0;
  // Escape keeps what moved so far; a quit in the middle is no release.
  if (quit && ended == kDragEscaped) {
    CancelDrag();
    Redraw();
    return false;
  }
  // A press without movement is a click, so the selection is made again with the last argument set
  // to 1.
  if (!moved) {
    SelectAt(x, y, 1);
    Redraw();
  }
  return true;
}

void CurveViewWindow::TrackView(int32_t x, int32_t y, int32_t button) {
  Vector anchor;
  // Remembers the curve point under the press before any zoom, as the reference for holding it in
  // place.
  ScreenToCurve(anchor, float(x), float(y), 0.0f);
  BeginMouseDrag(button == 2 ? kRightButton : kLeftButton);
  bool moved = false;
  int32_t dx, dy;
  while (MouseDragStep(&dx, &dy)) {
    if (!dx && !dy) continue;
    // Asked at each step, so pressing or releasing the right button in the middle of a drag
    // switches between zooming and panning.
    if (IsKeyDown(kRightButton)) {
      // A dx of -10 gives a factor of 1.01. The vertical sign is opposite, so a dy of 10 also
      // enlarges.
      scale.x = LimitScale(scale.x * (1.0f - kMouseZoomPerPixel * float(dx)));
      scale.y = LimitScale(scale.y * (1.0f + kMouseZoomPerPixel * float(dy)));
      // The curve point under the press stays where it was.
      Vector now;
      const Vector d = Difference(ScreenToCurve(now, float(x), float(y), 0.0f), anchor);
      offset = Vector(offset.x + d.x, offset.y + d.y, offset.z + d.z);
    } else {
      Pan(float(-dx), float(-dy));
    }
    moved = true;
    Refresh();
  }
  EndMouseDrag();
  if (!moved) Redraw();
}

int32_t CurveViewWindow::DragStart(int32_t x, int32_t y, int32_t* type, void** data) {
  if (!ActiveDocument() || y > marginTop) return 0;
  const float marker = MarkerX();
  // Written as a negated range test so that a marker position that is not a number is turned down
  // too.
  if (!(marker >= float(marginLeft) && marker <= float(PlotRight()))) return 0;
  // With the marker at 200, a press from x = 195 to 205 takes hold of it.
  if (!(float(x - kMarkerReach) <= marker && marker <= float(x + kMarkerReach))) return 0;
  *type = kCurveViewMarkerDrag;
  *data = nullptr;
  return 1;
}

int32_t CurveViewWindow::DragOver(int32_t x, int32_t y, int32_t type, void*) {
  if (type != kCurveViewMarkerDrag) return 0;
  Document* document = ActiveDocument();
  if (document && HasPlot() && IsKeyDown(kLeftButton) && x >= marginLeft && x <= PlotRight()) {
    Vector p;
    Time time;
    // The horizontal curve coordinate is the time in seconds.
    time.SetSeconds(ScreenToCurve(p, float(x), float(y), 0.0f).x);
    if (time.Get() < 0.0f) return 0;
    // A mouse resting on the same time causes no redraw and no event.
    if (Time::NotEqual(time, document->GetTime())) {
      if (host_) host_->SetDocumentTime(time, 1);
      Redraw();
      if (host_) host_->RedrawViews(0, 1, 1);
      PostEvent(DOCUMENT_CHANGED, 0, 0);
    }
  }
  // Also answered outside the plot or with the button up, where the time is left as it is.
  return kCurveViewMarkerCursor;
}

// Nothing is left to do on release, since DragOver has set the time during the drag.
int32_t CurveViewWindow::Drop(int32_t, int32_t, int32_t, void*) { return 0; }

}  // namespace vorlan
