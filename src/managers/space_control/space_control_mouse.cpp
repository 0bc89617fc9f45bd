// The Space Control's mouse: new keys with Ctrl, dragging keys and tangent
// handles, zooming and panning, and the current-time marker.
#include <algorithm>
#include <cmath>

#include "managers/space_control/space_control.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"

namespace vorlan {
namespace {

// Mouse buttons as the key-state query knows them.
enum : int32_t { kLeftButton = 1, kRightButton = 2 };

constexpr int32_t kEscapeEnded = 27;
constexpr int32_t kMarkerReach = 5;

}  // namespace

void SpaceControl::MouseDown(int32_t x, int32_t y, int32_t) {
  Document* document = ActiveDocument();
  if (!document) return;
  fps_ = std::max(document->GetFps(), 1);
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  x -= originX;
  y -= originY;
  Sequence* sequence = GetShownSequence();
  const int32_t w = Width(), h = Height();
  // The plot runs from leftMargin to w - 10 and from 20 to h - 20. Five pixels more on each side,
  // the reach of the hit test, let points on the frame be picked up. leftMargin is set by Paint.
  if (!sequence || x < leftMargin - 5 || x > w - 5 || y < 15 || y > h - 15) return;
  if (IsKeyDown(VK_CONTROL)) {
    InsertKeyAt(sequence, x, y);
    return;
  }
  const SpaceHit hit = HitSpaceKey(ShownView(), sequence, x, y, layout_->tangents != 0, selectedComponent);
  SpaceKeyDrag drag;
  const bool onKey = hit.kind != SPACE_HIT_NONE;
  if (onKey) {
    selectedKey = hit.index;
    // A handle is found only in the component already selected, so just a point can change the
    // selection.
    if (hit.kind == SPACE_HIT_KEY) selectedComponent = hit.component;
    // Without an undo step the drag does not start, since Escape could not put the key back.
    if (!BeginSpaceKeyDrag(document, sequence, hit, &drag)) return;
    statusTime = drag.key->GetTime();
    statusValue = SpaceDragVector(drag);
    statusComponent = drag.component;
    // The flag is up only for this one Redraw, so a paint for another reason shows no status line.
    statusShown = 1;
    Redraw();
    statusShown = 0;
  }
  bool moved = false;
  // A null drag makes the same loop pan or zoom the view instead of moving a key.
  const int32_t escaped = TrackMouse(x, y, onKey ? &drag : nullptr, &moved);
  statusComponent = -1;
  // Only a drag on a key has recorded a step; undoing after an escaped pan would take back some
  // earlier edit.
  if (escaped && onKey) CancelSpaceKeyDrag(document);
  if (moved && !escaped && onKey) {
    TellChanged(ACTIVE_OBJECT_CHANGED);
  } else if (moved && !escaped) {
    PostEvent(ACTIVE_OBJECT_CHANGED, 2, 0);
  } else {
    Redraw();
  }
}

// Returns 1 when Escape ended the tracking. *moved is set by the first report with a distance in
// it and is not cleared here, so the caller has to start it at false.
int32_t SpaceControl::TrackMouse(int32_t x, int32_t y, SpaceKeyDrag* drag, bool* moved) {
  int32_t escaped = 0;
  while (IsKeyDown(kLeftButton) || IsKeyDown(kRightButton)) {
    BeginMouseDrag(IsKeyDown(kLeftButton) ? kLeftButton : kRightButton);
    // A zoom counts from the scales when its button went down.
    const SpaceView atPress = ShownView();
    int32_t ax = 0, ay = 0, reports = 0, dx = 0, dy = 0;
    while (MouseDragStep(&dx, &dy)) {
      if (!dx && !dy) continue;
      ++reports;
      *moved = true;
      // MouseDragStep counts x leftwards; the sign is turned here because the edits expect right
      // and up as positive.
      const int32_t mx = -dx, my = dy;
      const bool right = IsKeyDown(kRightButton);
      SpaceView view = ShownView();
      if (drag) {
        DragSpaceKeyStep(drag, &view, mx, my, right, IsKeyDown(VK_SHIFT), fps_);
        statusTime = drag->key->GetTime();
        statusValue = SpaceDragVector(*drag);
      } else if (right) {
        // The zoom is worked out afresh from the scales at the press and the whole distance since
        // then, around the press point. Feeding it the current scales with these totals would
        // apply earlier movement twice.
        ax += mx;
        ay += my;
        ZoomSpaceView(&view, atPress.sx, atPress.sy, ax, ay, x, y);
      } else {
        PanSpaceView(&view, mx, my);
      }
      // The step worked on a copy of the view, so its scrolling takes effect only when stored
      // here, before the redraw.
      SetView(view);
      statusShown = drag ? 1 : 0;
      Redraw();
      statusShown = 0;
    }
    escaped = EndMouseDrag() == kEscapeEnded;
    // A round without reports had its button released: nothing is left to track.
    if (escaped || !reports) break;
  }
  return escaped;
}

void SpaceControl::InsertKeyAt(Sequence* sequence, int32_t x, int32_t y) {
  Document* document = ActiveDocument();
  // Only the time is taken from the click; its height does not matter, as the new key gets the
  // object's values.
  const double seconds = PixelToCurve(x, y).x;
  Key* key = InsertSpaceKeyAt(document, sequence, seconds, [this](Key* k) { return RunKeyEdit(k); });
  // Null covers a time outside the span as well as a cancelled dialog; the selection stays and no
  // change is announced.
  if (!key) {
    Redraw();
    return;
  }
  SelectKey(key);
  TellChanged(ACTIVE_OBJECT_CHANGED);
}

int32_t SpaceControl::DragStart(int32_t x, int32_t y, int32_t* type, void** data) {
  Document* document = ActiveDocument();
  // The marker can be grabbed only in the strip above the plot, down to row 20, where its small
  // box is drawn.
  if (!document || !GetShownSequence() || y > 20) return 0;
  const double marker = CurveToPixel(document->GetTime().Get(), 0.0).x;
  // Written as a negated range so that a marker position of NaN is refused too.
  if (!(marker >= leftMargin && marker <= Width() - 10)) return 0;
  if (!(std::fabs(marker - x) <= kMarkerReach)) return 0;
  *type = kCurveViewMarkerDrag;
  *data = nullptr;
  return 1;
}

int32_t SpaceControl::DragOver(int32_t x, int32_t y, int32_t type, void*) {
  Document* document = ActiveDocument();
  if (!IsKeyDown(kLeftButton) || !document || !GetShownSequence() || type != kCurveViewMarkerDrag) return 0;
  Time time;
  time.SetSeconds(PixelToCurve(x, y).x);
  // Movement that leaves the time unchanged causes no redraw and no event.
  if (Time::NotEqual(time, document->GetTime())) {
    if (host_) host_->SetDocumentTime(time, 1);
    Redraw();
    if (host_) host_->RedrawViews(0, 1, 1);
    PostEvent(DOCUMENT_CHANGED, 2, 0);
  }
  return kCurveViewMarkerCursor;
}

// Nothing is left to do on release: DragOver has already set the time along the way.
int32_t SpaceControl::Drop(int32_t, int32_t, int32_t, void*) { return 0; }

}  // namespace vorlan
