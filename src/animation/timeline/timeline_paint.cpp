// The Time Line's picture: separators, tree, track names, rows, ruler and the
// info text, drawn offscreen and copied in one step.
#include <algorithm>
#include <cmath>

#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_window.h"
#include "platform/gui/value_fields.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"

namespace vorlan {

namespace {

// Palette positions passed to SetPenIndex and the text colour calls, not RGB values.
enum : int32_t {
  kBlack = 1,
  kWhite = 2,
  kGrey192 = 3,
  kGrey128 = 8,
  kDarkGreen = 15,
};
constexpr int32_t kHeaderLine = 20;
constexpr int32_t kRowsTop = 23;
constexpr int32_t kTrackColumnWidth = 60;
constexpr int32_t kIndent = 15;
constexpr int32_t kFarAway = 1000000000;

// Truncates toward zero, so 7.9 gives 7 and -7.9 gives -7. A NaN fails x == x and becomes 0, and
// the clamp keeps the conversion to int32_t defined for times far outside the window.
int32_t Px(double x) {
  if (!(x == x)) return 0;
  return int32_t(std::clamp(std::trunc(x), -double(kFarAway), double(kFarAway)));
}

}  // namespace

void TimeLineWindow::Redraw() { Paint(); }

// Without an active document or an open window nothing is drawn, and the helpers rely on that
// check. Each pass sets its own origin and clip. PaintInfo leaves the origin at 0, 0, so the
// scrolled origin read here must be put back after it, and the clip is reset before the picture is
// copied.
void TimeLineWindow::Paint() {
  if (!ActiveDocument() || !IsOpen()) return;
  BeginOffscreen();
  int32_t ox = 0, oy = 0;
  GetOrigin(&ox, &oy);
  PaintSeparators();
  PaintTree();
  PaintTrackNames();
  PaintRows();
  PaintRuler();
  PaintInfo();
  SetOrigin(ox, oy);
  SetClip(0, 0, 0, 0);
  BlitOffscreen();
  EndOffscreen();
}

// Each separator is three pixels wide and ends just before the next area. With a name column of
// 100 the lines are at x 97 to 99 and 157 to 159, so the track names begin at 100 and the rows at
// 160. The horizontal one takes y 20 to 22, above kRowsTop.
void TimeLineWindow::PaintSeparators() {
  int32_t ox = 0, oy = 0;
  GetOrigin(&ox, &oy);
  SetOrigin(0, 0);
  SetClip(0, 0, 0, 0);
  const int32_t w = Layout().nameColumnWidth, h = Height(), width = Width();
  const int32_t colours[3] = {kWhite, kGrey192, kGrey128};
  for (int32_t i = 0; i < 3; ++i) {
    SetPenIndex(colours[i]);
    Line(w - 3 + i, kHeaderLine, w - 3 + i, h);
    Line(w + 57 + i, kHeaderLine, w + 57 + i, h);
    Line(0, kHeaderLine + i, width, kHeaderLine + i);
  }
  SetOrigin(ox, oy);
}

void TimeLineWindow::PaintTree() {
  Document* document = ActiveDocument();
  int32_t ox = 0, oy = 0;
  GetOrigin(&ox, &oy);
  // The names follow only the vertical scroll, so x stays 0 whatever ox is.
  SetOrigin(0, oy + kRowsTop);
  SetClip(0, kRowsTop, Layout().nameColumnWidth - 3, 0);
  // The last two arguments are the visible range in tree coordinates. With oy = -50 and a height
  // of 300 it runs from 50 to 327.
  ObjectNames().Paint(document->GetFirstObject(), kIndent, RowHeightPixels(), -oy, Height() - oy - kRowsTop);
  SetOrigin(ox, oy);
}

void TimeLineWindow::PaintTrackNames() {
  Document* document = ActiveDocument();
  int32_t ox = 0, oy = 0;
  GetOrigin(&ox, &oy);
  const int32_t w = Layout().nameColumnWidth;
  SetOrigin(w, oy + kRowsTop);
  SetClip(w, kRowsTop, kTrackColumnWidth, 0);
  // Same first object, row height and visible range as in PaintTree, which keeps each block level
  // with its object's name.
  trackNames_.Paint(document->GetFirstObject(), kIndent, RowHeightPixels(), -oy, Height() - oy - kRowsTop);
  SetOrigin(ox, oy);
}

void TimeLineWindow::PaintRows() {
  Document* document = ActiveDocument();
  int32_t ox = 0, oy = 0;
  GetOrigin(&ox, &oy);
  const int32_t w = Layout().nameColumnWidth;
  SetOrigin(ox + w + kTrackColumnWidth, oy + kRowsTop);
  SetClip(w + kTrackColumnWidth, kRowsTop, 0, 0);
  const int32_t h = Height();
  const double first = XToTime(-ox).Get();
  // The last visible pixel is Width() - 1 and the column begins at w + 60, hence 61. For a width
  // of 800, w = 100 and ox = 0 the right edge is x = 639.
  const double last = XToTime(double(Width()) - ox - w - 61).Get();
  SetPenIndex(kBlack);
  // Whole seconds strictly inside the left edge: a range from 2.4 to 5.8 gives lines at 3, 4 and
  // 5.
  for (double s = std::trunc(first) + 1; s <= std::trunc(last); s += 1) {
    Time t;
    const int32_t x = Px(double(TimeToX(t.SetSeconds(s))));
    Line(x, -oy, x, h - oy - kRowsTop);
  }
  const double p = PixelsPerFrame();
  SetPenIndex(kDarkGreen);
  // The current time is marked in the middle of its frame: a frame starting at x 200 and 10 pixels
  // wide gets its line at 204. It is drawn before the rows, so bars and keys cover it.
  const int32_t now = Px(double(TimeToX(document->GetTime())) + p / 2 - 1);
  Line(now, -oy, now, h - oy);
  sequenceRows_.Paint(document->GetFirstObject(), kIndent, RowHeightPixels(), -oy, h - oy - kRowsTop);
  PaintDragFeedback();
  SetOrigin(ox, oy);
}

// Draws the dragged item a second time, as selected and dx pixels aside, without changing its
// times. A key goes before a sequence. It needs the origin and clip of PaintRows and comes after
// the rows so that it lies on top.
void TimeLineWindow::PaintDragFeedback() {
  TimeLineDragFeedback& drag = Feedback();
  if (drag.key) {
    sequenceRows_.PaintKey(drag.key, drag.y, 1, drag.dx);
  } else if (drag.sequence) {
    sequenceRows_.PaintSequence(drag.sequence, drag.y, 1, drag.dx);
  }
}

void TimeLineWindow::PaintRuler() {
  int32_t ox = 0, oy = 0;
  GetOrigin(&ox, &oy);
  const int32_t w = Layout().nameColumnWidth;
  // The ruler follows the horizontal scroll only; its y origin is fixed at the window's top.
  SetOrigin(ox + w + kTrackColumnWidth, 0);
  SetClip(w + kTrackColumnWidth, 0, 0, kHeaderLine);
  const Time firstTime = XToTime(-ox), lastTime = XToTime(double(Width()) - ox - w - 61);
  const double first = firstTime.Get(), last = lastTime.Get();
  const double fps = GetFps();
  SetPenIndex(kGrey128);
  const int32_t lastFrame = lastTime.GetFrame(fps);
  // The fps test in the loop condition keeps f / fps from dividing by zero.
  for (int32_t f = firstTime.GetFrame(fps); fps > 0 && f <= lastFrame; ++f) {
    Time t;
    const int32_t x = Px(double(TimeToX(t.SetSeconds(f / fps))));
    Line(x, 10, x, kHeaderLine);
  }
  SetPenIndex(kBlack);
  // Begins with the second at or before the left edge, unlike the lines in PaintRows; for first =
  // 2.4 that is 2.
  for (double s = std::trunc(first); s <= last; s += 1) {
    Time t;
    const int32_t x = Px(double(TimeToX(t.SetSeconds(s))));
    Line(x, 0, x, kHeaderLine);
  }
  // The clip now takes in the track name column, so a label centred near the left edge is not cut
  // in half.
  SetClip(w, 0, 0, kHeaderLine);
  SetBackColorIndex(kGrey192);
  SetTextColorIndex(kBlack);
  for (double s = std::trunc(first); s <= last; s += 1) {
    Time t;
    const int64_t x = TimeToX(t.SetSeconds(s));
    // A second scrolled off to the left gets no label, which would otherwise show up in the
    // widened clip.
    if (x >= -ox) PaintRulerLabel(Px(double(x)), 0, int32_t(s));
  }
  SetClip(w + kTrackColumnWidth, 0, 0, kHeaderLine);
  Document* document = ActiveDocument();
  const int32_t x = Px(double(TimeToX(document->GetTime())));
  // The current frame's box ends on the frame's last pixel: x = 200 at 10 pixels per frame gives
  // 209. White top and left edges with black right and bottom ones make it look raised.
  const int32_t xr = Px(PixelsPerFrame() + x - 1);
  SetPenIndex(kDarkGreen);
  Rectangle(x + 1, 9, xr, 19);
  SetPenIndex(kWhite);
  Line(x, 8, xr, 8);
  Line(x, 8, x, 19);
  SetPenIndex(kBlack);
  Line(xr, 19, xr, 8);
  Line(xr, 19, x, 19);
  SetOrigin(ox, oy);
}

// Uses default units when there is no application. The frame rate is cut to a whole number for
// FormatTime.
void TimeLineWindow::FormatTimeText(const Time& time, char* out) const {
  Application* application = GetApplication();
  const UnitSettings units = application ? application->preferences.units : UnitSettings();
  FormatTime(int32_t(GetFps()), units, time.Get(), out);
}

void TimeLineWindow::PaintRulerLabel(int32_t x, int32_t y, int32_t second) {
  char text[kFieldTextSize] = {};
  Time t;
  FormatTimeText(t.SetSeconds(second), text);
  int32_t width = 0, height = 0;
  TextExtent(text, &width, &height);
  // Centred on x: a text 30 pixels wide at x = 100 starts at 85.
  DrawText(x - width / 2, y, text);
}

void TimeLineWindow::PaintInfo() {
  SetOrigin(0, 0);
  SetClip(0, 0, Layout().nameColumnWidth, kRowsTop);
  SetBackColorIndex(kGrey192);
  SetTextColorIndex(kBlack);
  const TimeLineDragFeedback& drag = Feedback();
  // Outside a drag this is time 0, so the sums below show the stored times. During a drag the text
  // runs ahead of the sequence or key, which is not yet moved.
  const Time dt = drag.key || drag.sequence ? drag.dt : Time();
  // Room for two formatted times, the four characters of the arrow with its blanks, and the
  // terminator.
  char text[2 * kFieldTextSize + 8] = {};
  Time shown;
  if (Sequence* sequence = FindActiveAnimSequence()) {
    char start[kFieldTextSize] = {}, end[kFieldTextSize] = {};
    Time totalEnd;
    sequence->GetTotalEnd(totalEnd);
    // shown is reused for both sums, so each has to be formatted before the next one overwrites
    // it.
    FormatTimeText(Time::Add(shown, sequence->GetStart(), dt), start);
    FormatTimeText(Time::Add(shown, totalEnd, dt), end);
    std::snprintf(text, sizeof text, "%s -> %s", start, end);
  } else if (Key* key = FindActiveAnimKey()) {
    FormatTimeText(Time::Add(shown, key->GetTime(), dt), text);
  } else {
    FormatTimeText(ActiveDocument()->GetTime(), text);
  }
  DrawText(0, 0, text);
}

}  // namespace vorlan
