// What the Space Control paints: frame, spans, legend, grid and labels, the
// current-time marker, the curves, the speed curve and the keys.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "managers/space_control/space_control.h"
#include "platform/gui/value_fields.h"
#include "platform/os/number_text.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"

namespace vorlan {
namespace {

// The width of this text becomes the left margin, which has to hold the value labels beside the
// plot.
constexpr char kMarginSample[] = "WWWWW km";
constexpr const char* kLegend[3] = {"x(s)", "y(s)", "z(s)"};
// Pen colours of the kinds 0-2 (components) and 4 (speed), plain and highlighted.
constexpr int32_t kKindColour[5] = {14, 15, 16, 1, 2};
constexpr int32_t kKindHighlight[5] = {9, 10, 11, 1, 2};
// A grid line more than this many times is no grid any more.
constexpr int64_t kMaxGridLines = 4096;
// FormatValue appends the unit or degree sign in the same buffer, so it needs more room than the
// number alone.
constexpr int32_t kTextSize = 2 * kFieldTextSize;

UnitSettings Units() {
  Application* application = GetApplication();
  return application ? application->preferences.units : UnitSettings();
}

// A pixel coordinate far outside the window, brought to where an int holds it.
int32_t Pixel(double v) { return int32_t(std::clamp(v, -1e6, 1e6)); }

// Cuts p-q to the box (Liang-Barsky); false when nothing is left.
bool ClipToBox(SpacePoint* p, SpacePoint* q, double left, double top, double right, double bottom) {
  const double dx = q->x - p->x, dy = q->y - p->y;
  double t0 = 0.0, t1 = 1.0;
  // Each row holds a rate and the room left for one edge: left, right, top, bottom. The point at t
  // is inside while t * rate <= room. For x from -10 to 30 in a box from 0 to 20, the left edge
  // gives t0 = -10 / -40 = 0.25 and the right edge t1 = 30 / 40 = 0.75, which cuts the line to 0
  // and 20.
  const double edge[4][2] = {{-dx, p->x - left}, {dx, right - p->x}, {-dy, p->y - top}, {dy, bottom - p->y}};
  for (const auto& e : edge) {
    // The line runs parallel to this edge: it lies wholly on one side, and dividing by the rate is
    // not possible.
    if (e[0] == 0.0) {
      if (e[1] < 0.0) return false;
    } else if (e[0] < 0.0) {
      t0 = std::max(t0, e[1] / e[0]);
    } else {
      t1 = std::min(t1, e[1] / e[0]);
    }
  }
  // The line leaves one edge's inner side before it enters another's, so it misses the box.
  if (t0 > t1) return false;
  // Both new ends are measured from the old start, so it is copied before *p is overwritten.
  const SpacePoint a = *p;
  // Far ends lose their low digits in the sum: the clamp keeps what rounding
  // moved out of the box inside it.
  const auto inside = [&](double t) {
    return SpacePoint{std::clamp(a.x + t * dx, left, right), std::clamp(a.y + t * dy, top, bottom)};
  };
  *p = inside(t0);
  *q = inside(t1);
  return true;
}

bool Finite(const SpacePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// Paints into an offscreen image and copies it over in one go. Paint may return early or leave its
// clip set to the plot, so origin and clip are put back here before the copy.
void SpaceControl::Redraw() {
  BeginOffscreen();
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  Paint();
  SetOrigin(originX, originY);
  SetClip(0, 0, 0, 0);
  BlitOffscreen();
  EndOffscreen();
}

// The index decides the form: 1 is a plain number with the given decimals, 2 turns radians into
// whole degrees, anything else is a length with its unit. Decimals matter only for 1. Fractions
// are cut, not rounded: 0.5 radians is 28.6 degrees and shows as 28.
void SpaceControl::FormatValue(double value, int32_t index, int32_t decimals, char* out) const {
  const UnitSettings units = Units();
  if (index == 1) {
    FormatReal(float(value), out, 0, decimals, true);
  } else if (index == 2) {
    FormatReal(float(std::trunc(value * kDegreesPerRadian)), out, 0, 0, true);
    std::strcat(out, " \xB0");
  } else {
    FormatReal(float(std::trunc(value)), out, 4, 0, true);
    AppendUnitSuffix(out, units.lengthUnit, units.timeMode, units.colorMode, units.hideUnits);
  }
}

void SpaceControl::Paint() {
  Document* document = ActiveDocument();
  const int32_t w = Width(), h = Height();
  if (!document || w < 30 || h < 60) return;
  fps_ = std::max(document->GetFps(), 1);
  int32_t textWidth = 0, textHeight = 0;
  TextExtent(kMarginSample, &textWidth, &textHeight);
  // Kept as a member because MouseDown and DragStart measure the plot by it; it is taken anew at
  // each paint.
  leftMargin = textWidth;
  const int32_t l = leftMargin, r = w - 10, b = h - 20;
  SetPenIndex(1);
  Line(l, 20, r, 20);
  Line(r, 20, r, b);
  Line(r, b, l, b);
  Line(l, b, l, 20);
  SetPenIndex(2);
  Rectangle(l + 1, 21, w - 11, h - 21);
  Sequence* sequence = GetShownSequence();
  if (!sequence) return;
  const SpaceView view = View(TrackIndex(sequence->GetTrackType()));

  // The first pass and its repetitions.
  SetClip(l + 1, 21, w - l - 11, h - 41);
  // The end frame is shown with its full width: at 25 frames a second a span from 0 to 0.4 s is
  // filled up to 0.44 s.
  const double frame = 1.0 / fps_;
  Time totalEnd;
  sequence->GetTotalEnd(totalEnd);
  const int32_t xs = Pixel(view.CurveToPixel(sequence->GetStart().Get(), 0.0).x);
  const int32_t xe = Pixel(view.CurveToPixel(sequence->GetEnd().Get() + frame, 0.0).x);
  const int32_t xt = Pixel(view.CurveToPixel(totalEnd.Get() + frame, 0.0).x);
  SetPenIndex(4);
  Rectangle(xs, 21, xe - 1, h - 21);
  // The repetitions begin where the first pass ends and reach to the end of the last one, in a
  // colour of their own.
  if (sequence->GetLoops() > 0) {
    SetPenIndex(3);
    Rectangle(xe, 21, xt - 1, h - 21);
  }
  // A zero rectangle lifts the clip: the status line and the labels lie outside the plot and would
  // be cut off.
  SetClip(0, 0, 0, 0);

  if (statusShown) DrawStatusLine();
  DrawLegend();
  DrawGrid(view);
  // The marker's box stands above the plot, so this clip limits the columns but leaves the full
  // height.
  SetClip(l, 0, w - l - 10, h);
  DrawTimeMarker(view);
  SetClip(l, 20, w - l - 10, h - 40);
  DrawSequence(sequence);
}

void SpaceControl::DrawLegend() {
  SetTextColorIndex(1);
  SetBackColorIndex(2);
  int32_t width = 0, height = 0;
  TextExtent(kLegend[0], &width, &height);
  for (int32_t c = 0; c < 3; ++c) {
    // The three entries stand at heights 30, 50 and 70; each stroke is drawn twice, one pixel
    // apart, to make it thicker.
    const int32_t y0 = 30 + 20 * c;
    SetPenIndex(kKindColour[c]);
    Line(leftMargin + 10, y0, leftMargin + 40, y0);
    Line(leftMargin + 10, y0 + 1, leftMargin + 40, y0 + 1);
    DrawText(leftMargin + 45, y0 - height / 2, kLegend[c]);
  }
}

void SpaceControl::DrawGrid(const SpaceView& view) {
  const SpaceGrid grid = ComputeSpaceGrid(view);
  const int32_t l = view.left, r = view.Right(), b = view.Bottom();
  // Two lines are added to the computed count, and the tests below drop those that fall outside
  // the plot.
  const int64_t valueLines = std::min(grid.valueLines + 2, kMaxGridLines);
  const int64_t timeLines = std::min(grid.timeLines + 2, kMaxGridLines);
  SetPenIndex(8);
  for (int64_t i = 0; i < valueLines; ++i) {
    // Each position is computed from the first line, so rounding errors do not build up over many
    // steps.
    const double y = view.CurveToPixel(0.0, grid.firstValue + double(i) * grid.valueStep).y;
    if (y > 20 && y < b) Line(l, int32_t(y), r, int32_t(y));
  }
  for (int64_t i = 0; i < timeLines; ++i) {
    const double x = view.CurveToPixel(grid.firstTime + double(i) * grid.timeStep, 0.0).x;
    if (x > l && x < r) Line(int32_t(x), 20, int32_t(x), b);
  }
  SetPenIndex(1);
  SetTextColorIndex(1);
  SetBackColorIndex(3);
  char text[kTextSize];
  // Labels come in a second run, after the lines in both directions, so that no grid line crosses
  // a text.
  for (int64_t i = 0; i < valueLines; ++i) {
    const double value = grid.firstValue + double(i) * grid.valueStep;
    const double y = view.CurveToPixel(0.0, value).y;
    // The lower edge is included here, unlike for the lines, where the frame is already drawn. The
    // negated test also skips a NaN.
    if (!(y > 20 && y <= b)) continue;
    FormatValue(value, view.index, 3, text);
    int32_t width = 0, height = 0;
    TextExtent(text, &width, &height);
    // A label that would reach above the plot's upper edge is left out.
    if (y - height / 2 > 20) DrawText(l - 5 - width, int32_t(y) - height / 2, text);
  }
  const UnitSettings units = Units();
  for (int64_t i = 0; i < timeLines; ++i) {
    const double t = grid.firstTime + double(i) * grid.timeStep;
    const double x = view.CurveToPixel(t, 0.0).x;
    // Grid lines may lie before time zero, but they get no label there.
    if (!(t >= 0.0 && x >= l && x <= r)) continue;
    FormatTime(fps_, units, t, text);
    int32_t width = 0;
    TextExtent(text, &width, nullptr);
    DrawText(int32_t(x) - width / 2, b + 5, text);
  }
}

void SpaceControl::DrawTimeMarker(const SpaceView& view) {
  Document* document = ActiveDocument();
  const double x = view.CurveToPixel(document->GetTime().Get(), 0.0).x;
  // The clip shows only the plot's columns; one far away is not drawn at all.
  if (!(x >= view.left - 10 && x <= view.width + 10)) return;
  SetPenIndex(15);
  Line(int32_t(x), 21, int32_t(x), view.height - 21);
  // The box is 6 pixels wide around the time and stands on rows 8 to 19, in the strip where
  // DragStart lets the marker be grabbed.
  const int32_t a = int32_t(x - 3.0), b = int32_t(x + 3.0);
  Rectangle(a + 1, 9, b, 19);
  SetPenIndex(2);
  Line(a, 8, b, 8);
  Line(a, 8, a, 19);
  SetPenIndex(1);
  Line(b, 19, b, 8);
  Line(b, 19, a, 19);
}

void SpaceControl::DrawStatusLine() {
  // MouseDown sets the component to -1 when a drag ends, which switches the line off here.
  if (statusComponent < 0 || statusComponent > 2) return;
  const int32_t w = Width();
  SetPenIndex(3);
  Rectangle(0, 0, w, 20);
  SetPenIndex(1);
  SetBackColorIndex(3);
  SetTextColorIndex(1);
  Sequence* sequence = GetShownSequence();
  const int32_t index = sequence ? TrackIndex(sequence->GetTrackType()) : 0;
  char time[kFieldTextSize], value[kTextSize], text[3 * kTextSize];
  FormatTime(fps_, Units(), statusTime.Get(), time);
  FormatValue(SpaceComponent(statusValue, statusComponent), index, 1, value);
  // snprintf cuts a text that is too long instead of writing past the buffer.
  std::snprintf(text, sizeof text, "X: %s  Y: %s", time, value);
  DrawText(10, 5, text);
}

void SpaceControl::DrawSequence(Sequence* sequence) {
  Document* document = ActiveDocument();
  // Without a track or a key there is no curve to work out and nothing to mark.
  if (!document || !sequence->GetTrack() || !sequence->GetFirstKey()) return;
  const SpaceView view = View(TrackIndex(sequence->GetTrackType()));
  const SpaceCurve curve = SpaceCurve::Of(sequence, fps_);
  SpaceSampling sampling;
  sampling.start = curve.Start();
  sampling.pass = curve.PassLength();
  // The number of samples depends on the frames in one pass and on the horizontal scale.
  sampling.count = SpaceSampleCount(SpacePassFrames(sequence->GetStart(), sequence->GetEnd(), fps_), view.sx);
  sampling.loops = sequence->GetLoops();
  DrawCurves(view, curve, sampling);
  // The tangents switch governs the speed curve as well as the handles.
  if (layout_->tangents) DrawSpeedCurve(view, curve, sampling);
  // Keys come last so that their markers lie on top of the curves.
  DrawKeys(view, sequence);
}

void SpaceControl::DrawCurves(const SpaceView& view, const SpaceCurve& curve, const SpaceSampling& sampling) {
  DrawPasses(view, curve, sampling, false);
}

void SpaceControl::DrawSpeedCurve(const SpaceView& view, const SpaceCurve& curve, const SpaceSampling& sampling) {
  DrawPasses(view, curve, sampling, true);
}

// Draws the curve once per visible pass. The samples are taken at times of the first pass each
// time, and repetition r is the same picture moved right by r pass widths: with a pass of 100
// pixels, pass 2 lies 200 pixels further on.
void SpaceControl::DrawPasses(const SpaceView& view, const SpaceCurve& curve, const SpaceSampling& sampling,
                              bool speed) {
  int32_t firstPass = 0, lastPass = -1;
  // A line needs two samples; with fewer, or with no pass in view, nothing is drawn.
  if (!curve.HasCurve() || sampling.count < 2 || !VisiblePasses(view, sampling, &firstPass, &lastPass)) return;
  const double passWidth = view.CurveToPixel(sampling.start + sampling.pass, 0.0).x -
                           view.CurveToPixel(sampling.start, 0.0).x;
  const int32_t kinds = speed ? 1 : 3;
  for (int32_t r = firstPass; r <= lastPass; ++r) {
    int64_t first = 0, last = 0;
    if (!VisibleSamples(view, sampling, r, &first, &last)) continue;
    SpacePoint previous[3];
    for (int64_t j = first; j <= last; ++j) {
      const double t = sampling.TimeOf(j);
      Vector v = speed ? Vector() : curve.ValueAt(t);
      // The speed, the length of the velocity, is put into x so that the loop over components can
      // draw it as its only kind.
      if (speed) v.x = Vector::Length(curve.VelocityAt(t));
      for (int32_t c = 0; c < kinds; ++c) {
        SpacePoint p = view.CurveToPixel(t, SpaceComponent(v, c));
        p.x += double(r) * passWidth;
        // The first sample of a pass has no predecessor and only fills previous; so passes are not
        // joined to each other.
        if (j > first) DrawCurveLine(view, previous[c], p, speed ? 4 : c, false);
        previous[c] = p;
      }
    }
  }
}

void SpaceControl::DrawKeys(const SpaceView& view, Sequence* sequence) {
  int32_t i = 0;
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext(), ++i) {
    PSRKeyData* data = PSRKeyData::Of(key);
    // As in HitSpaceKey, a skipped key still counts, so i can be compared with selectedKey.
    if (!data) continue;
    const double t = key->GetTime().Get();
    SpacePoint points[3];
    for (int32_t c = 0; c < 3; ++c) points[c] = view.CurveToPixel(t, SpaceComponent(data->value, c));
    // The keys are in time order, so those after this one lie at least as far to the right.
    if (points[0].x > view.Right()) break;
    const bool selected = i == selectedKey;
    // Used as an array index below, so it is kept within 0 to 2.
    const int32_t c = std::clamp(selectedComponent, 0, 2);
    if (selected) {
      SetPenIndex(9);
      // Two lines across the plot cross at the selected point, so its value and time can be read
      // off at the edges.
      DrawClippedLine(view, {double(view.left), points[c].y}, {double(view.Right()), points[c].y});
      DrawClippedLine(view, {points[c].x, double(view.Bottom())}, {points[c].x, 20.0});
    }
    if (layout_->tangents && selected) {
      const double value = SpaceComponent(data->value, c);
      for (float tangent : {SpaceComponent(data->left, c), SpaceComponent(data->right, c)}) {
        const SpacePoint handle = view.CurveToPixel(t, value + tangent);
        DrawCurveLine(view, points[c], handle, c, false);
        DrawMarker(view, handle, c, true);
      }
    }
    // Points are drawn after the handles, and z after y after x, so the marker on top is the one
    // HitSpaceKey picks.
    for (int32_t k = 0; k < 3; ++k) DrawMarker(view, points[k], k, selected && k == c);
  }
}

void SpaceControl::DrawMarker(const SpaceView& view, const SpacePoint& p, int32_t kind, bool highlight) {
  // A marker that only partly overlaps the plot is still drawn and cut by the clip. A position of
  // NaN fails the test, so it does not reach the conversion to int.
  if (!(p.x + 3 >= view.left && p.x - 3 <= view.Right() && p.y + 3 >= 20 && p.y - 3 <= view.Bottom())) return;
  SetPenIndex(highlight ? kKindHighlight[kind] : kKindColour[kind]);
  Rectangle(int32_t(p.x - 3), int32_t(p.y - 3), int32_t(p.x + 3), int32_t(p.y + 3));
}

void SpaceControl::DrawCurveLine(const SpaceView& view, const SpacePoint& p, const SpacePoint& q, int32_t kind,
                                 bool highlight) {
  // Drops a line only when both ends lie beyond the same edge. A slanted line that just passes a
  // corner gets through and is left to the clip.
  if (!(std::max(p.x, q.x) >= view.left && std::min(p.x, q.x) <= view.Right() && std::max(p.y, q.y) >= 20 &&
        std::min(p.y, q.y) <= view.Bottom())) {
    return;
  }
  SetPenIndex(highlight ? kKindHighlight[kind] : kKindColour[kind]);
  DrawClippedLine(view, p, q);
}

void SpaceControl::DrawClippedLine(const SpaceView& view, SpacePoint p, SpacePoint q) {
  // The clip rectangle cuts at the plot; this keeps far ends within an int.
  if (!Finite(p) || !Finite(q)) return;
  // The box reaches one window size beyond the window on each side, so for a width of 400 it runs
  // from -400 to 800 and the cut ends stay out of sight. The minimum of 1 keeps its lower bounds
  // below the upper ones, which std::clamp requires.
  const double w = std::max(view.width, 1), h = std::max(view.height, 1);
  if (!ClipToBox(&p, &q, -w, -h, 2.0 * w, 2.0 * h)) return;
  Line(int32_t(p.x), int32_t(p.y), int32_t(q.x), int32_t(q.y));
}

}  // namespace vorlan
