/*
 * Plots curves over the time range of the active sequences, in a tool window placed from a stored
 * record. Redraw takes the document's length and frame rate, fits the x range to the sequences,
 * lets a derived window adjust the margins, and has DrawPlot paint into an off-screen picture that
 * is then shown at once. CurveToScreen and ScreenToCurve are inverses over the same margins,
 * client size, scale, offset and range, so a change to one needs the matching change in the other.
 */
#include "animation/timecontrol/curve_view_window.h"

#include <algorithm>
#include <cmath>

#include "animation/timecontrol/active_sequence_iterator.h"
#include "platform/gui/value_fields.h"
#include "platform/os/display.h"
#include "platform/os/event_list.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tracks/sequence.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

constexpr char kMarginSample[] = "WWWWW";
// More ticks than a window of any width can show.
constexpr int32_t kMaxTicks = 100000;

// Cuts the segment a-b to the box (Liang-Barsky); false when nothing is left.
// Pixels far outside the window would not fit an integer.
bool ClipSegment(Vector* a, Vector* b, float left, float top, float right, float bottom) {
  // Each edge gives a parameter r = q / p along a-b; a negative p enters the box and raises t0, a
  // positive p leaves it and lowers t1. For x from -5 to 15 and a box of 0 to 10, t0 is 5/20 =
  // 0.25 and t1 is 15/20 = 0.75, so x is cut to 0 and 10.
  const float dx = b->x - a->x, dy = b->y - a->y;
  float t0 = 0.0f, t1 = 1.0f;
  const float p[4] = {-dx, dx, -dy, dy};
  const float q[4] = {a->x - left, right - a->x, a->y - top, bottom - a->y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0f) {
      if (q[i] < 0.0f) return false;
      continue;
    }
    const float r = q[i] / p[i];
    if (p[i] < 0.0f) {
      t0 = std::max(t0, r);
    } else {
      t1 = std::min(t1, r);
    }
    if (t0 > t1) return false;
  }
  const Vector start = *a;
  *a = Vector(start.x + t0 * dx, start.y + t0 * dy, 0.0f);
  *b = Vector(start.x + t1 * dx, start.y + t1 * dy, 0.0f);
  return true;
}

const UnitSettings ApplicationUnits() {
  Application* application = GetApplication();
  return application ? application->preferences.units : UnitSettings();
}

}  // namespace

// Without a record the window keeps its placement in own_; a given record is only pointed to, so
// it has to outlive the window.
CurveViewWindow::CurveViewWindow(int32_t templateId, CurveViewHost* host, WindowPlacement* record)
    : ScrollWindow(templateId), host_(host), own_(DefaultTimeControlPlacement()), placement_(record ? record : &own_) {}

CurveViewWindow::~CurveViewWindow() { Close(); }

QWidget* CurveViewWindow::Open() {
  if (IsOpen()) {
    ToFront();
    return GetHwnd();
  }
  QWidget* widget = ScrollWindow::Open();
  if (!widget) return nullptr;
  // ApplyLayout closes a window whose placement is not valid, so the flag is set first. When
  // ApplyLayout itself called Open, the inner ApplyLayout finds the window open and goes no
  // deeper.
  placement_->valid = 1;
  ApplyLayout();
  int32_t width = 0, height = 0;
  TextExtent(kMarginSample, &width, &height);
  marginLeft = width + 5;
  marginTop = height + 5;
  marginRight = marginBottom = 10;
  return widget;
}

int32_t CurveViewWindow::CanClose() {
  // Stored while the window is still open, because storing a closed one would mark the placement
  // not valid.
  StoreLayout();
  return 1;
}

int32_t CurveViewWindow::Command(int32_t id) {
  if (host_) host_->ForwardCommand(id);
  return 1;
}

int32_t CurveViewWindow::BeginEvent() {
  if (host_) host_->StopDrawing();
  if (Application* application = GetApplication()) application->optionDialogs = 1;
  return 1;
}

void CurveViewWindow::UpdateSize() {
  clientWidth = Width();
  clientHeight = Height();
  lineStepX_ = lineStepY_ = 1;
  virtualWidth_ = clientWidth;
  virtualHeight_ = clientHeight;
}

bool CurveViewWindow::HasPlot() const {
  return PlotRight() - marginLeft > 0 && PlotBottom() - marginTop > 0;
}

// x counts from the left margin, y upwards from the plot's bottom. With a left margin of 50, a
// 400-pixel plot, range 0 to 2, scale 1 and no offset, x = 0.5 lands on 50 + 0.5 * 400 / 2 = 150.
// An empty range divides by zero.
Vector& CurveViewWindow::CurveToScreen(Vector& out, float x, float y, float z) const {
  (void)z;
  const float plotWidth = float(clientWidth - marginRight - marginLeft);
  const float plotHeight = float(clientHeight - marginBottom - marginTop);
  out.x = float(marginLeft) + ((offset.x - rangeMin.x) + x) * plotWidth * scale.x / (rangeMax.x - rangeMin.x);
  out.y = float(PlotBottom()) - plotHeight * scale.y * ((offset.y - rangeMin.y) + y) / (rangeMax.y - rangeMin.y);
  out.z = 0.0f;
  return out;
}

// A plot of zero width or height divides by zero here and gives non-finite results; DrawTimeAxis
// tests for them, and HasPlot tells beforehand.
Vector& CurveViewWindow::ScreenToCurve(Vector& out, float x, float y, float z) const {
  (void)z;
  const float plotWidth = float(clientWidth - marginRight - marginLeft);
  const float plotHeight = float(clientHeight - marginBottom - marginTop);
  out.x = rangeMin.x + (x - float(marginLeft)) / plotWidth / scale.x * (rangeMax.x - rangeMin.x) - offset.x;
  out.y = rangeMin.y - (y - float(PlotBottom())) / plotHeight / scale.y * (rangeMax.y - rangeMin.y) - offset.y;
  out.z = rangeMin.z - offset.z;
  return out;
}

void CurveViewWindow::DrawLine(const Vector& a, const Vector& b) {
  // Converting NaN or infinity to int32_t is undefined behaviour, so such an end drops the line.
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  const float minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
  const float minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
  if (!(maxX >= float(marginLeft) && minX <= float(PlotRight()) && maxY >= float(marginTop) &&
        minY <= float(PlotBottom()))) {
    return;
  }
  // The clip rectangle cuts at the window; this only keeps the ends in range.
  Vector p = a, q = b;
  const float w = float(std::max(clientWidth, 1)), h = float(std::max(clientHeight, 1));
  if (!ClipSegment(&p, &q, -w, -h, 2.0f * w, 2.0f * h)) return;
  Line(int32_t(p.x), int32_t(p.y), int32_t(q.x), int32_t(q.y));
}

void CurveViewWindow::DrawMarker(const Vector& p) {
  // The negated test also rejects NaN, for which each comparison is false.
  if (!(p.x + 3.0f >= float(marginLeft) && p.x - 3.0f <= float(PlotRight()) && p.y + 3.0f >= float(marginTop) &&
        p.y - 3.0f <= float(PlotBottom()))) {
    return;
  }
  Rectangle(int32_t(p.x - 3.0f), int32_t(p.y - 3.0f), int32_t(p.x + 3.0f), int32_t(p.y + 3.0f));
}

void CurveViewWindow::FormatSeconds(double seconds, char* out) const {
  Time time;
  time.SetSeconds(seconds);
  FormatTime(fps_, ApplicationUnits(), time.Get(), out);
}

void CurveViewWindow::ApplyLayout() {
  if (!placement_->valid) {
    Close();
    return;
  }
  if (IsOpen()) {
    ToFront();
  } else if (!Open()) {
    return;
  }
  // A damaged record may ask for millions of pixels; no screen shows more than the desktop.
  WindowPlacement applied = *placement_;
  int32_t desktopWidth = 0, desktopHeight = 0;
  GetDesktopSize(&desktopWidth, &desktopHeight);
  // Only the copy is limited, so the record keeps its size, and a desktop size of 0 limits
  // nothing.
  if (desktopWidth > 0) applied.width = std::min(applied.width, desktopWidth);
  if (desktopHeight > 0) applied.height = std::min(applied.height, desktopHeight);
  WindowPlacement::Apply(this, applied, true);
  Show(true);
}

void CurveViewWindow::StoreLayout() { WindowPlacement::Store(this, placement_, true); }

void CurveViewWindow::TellChanged(int32_t edited) {
  Document* document = ActiveDocument();
  if (document) document->SetChanged();
  if (edited) {
    PostAnimationOfStep(document, DOCUMENT_CHANGED);
  } else {
    PostEvent(DOCUMENT_CHANGED, 2, 0);
  }
}

void CurveViewWindow::Refresh() {
  InitValues();
  Redraw();
}

void CurveViewWindow::ComputeTimeGrid(float x0, float span, int32_t labelWidth, int32_t* tickFrames,
                                      double* firstFrame) const {
  const int32_t fps = std::max(fps_, 1);
  // At least one label, so a narrow window still has a tick to divide by.
  const int32_t n = std::max(clientWidth / (2 * std::max(labelWidth, 1)), 1);
  // Each label is allowed twice its width: 396 pixels and a 30-pixel label make n = 6, and a span
  // of 2 seconds at 30 fps then wants 2 / 6 * 30 = 10 frames per tick.
  const double wanted = std::ceil(double(span) / n * fps);
  // A zero or broken span still gives a tick of one frame.
  int64_t g = std::isfinite(wanted) ? int64_t(std::clamp(wanted, 1.0, 1e9)) : 1;
  int64_t m;
  // Above one second the tick rounds up to whole seconds, 100 frames at 30 fps becoming 120;
  // below, it grows to the next divisor of fps, 7 becoming 10. The loop ends at the latest when g
  // reaches fps.
  if (g > fps) {
    m = ((g + fps - 1) / fps) * fps;
  } else {
    while (fps - (fps / g) * g > 0) ++g;
    m = g;
  }
  *tickFrames = int32_t(std::min<int64_t>(m, INT32_MAX));
  *firstFrame = std::floor(double(x0) * fps / double(*tickFrames)) * double(*tickFrames);
}

void CurveViewWindow::DrawTimeAxis() {
  Vector a, b;
  const float x0 = ScreenToCurve(a, 0.0f, 0.0f, 0.0f).x;
  const float span = ScreenToCurve(b, float(clientWidth), 0.0f, 0.0f).x - x0;
  if (!std::isfinite(x0) || !std::isfinite(span)) return;
  char text[kFieldTextSize];
  FormatSeconds(documentLength_.Get(), text);
  int32_t labelWidth = 0;
  TextExtent(text, &labelWidth, nullptr);
  int32_t tickFrames;
  double frame;
  ComputeTimeGrid(x0, span, labelWidth, &tickFrames, &frame);
  const double fps = std::max(fps_, 1);
  const double tick = tickFrames / fps;
  // Two extra ticks make up for the first one lying at or before the window's left edge and for
  // the fraction the cast drops: a span of 2.5 with a tick of 1 gives 2 + 2 = 4.
  const int64_t count = int64_t(std::min(span / tick, double(kMaxTicks))) + 2;
  SetPenIndex(3);
  SetBackColorIndex(3);
  SetTextColorIndex(1);
  double t = frame / fps;
  for (int64_t i = 0; i < count; ++i, t += tick) {
    Vector p;
    const float x = CurveToScreen(p, float(t), 0.0f, 0.0f).x;
    DrawLine(Vector(x, float(marginTop), 0.0f), Vector(x, float(PlotBottom()), 0.0f));
    // The x has to fit the integer conversion below; DrawLine limits its own ends.
    if (!(std::fabs(x) < 1e6f)) continue;
    FormatSeconds(t, text);
    int32_t width = 0;
    TextExtent(text, &width, nullptr);
    DrawText(int32_t(x) - width / 2, PlotBottom() + 5, text);
  }
}

float CurveViewWindow::MarkerX() const {
  Document* document = ActiveDocument();
  const float t = document ? document->GetTime().Get() : 0.0f;
  Vector p;
  return CurveToScreen(p, t, t, t).x;
}

void CurveViewWindow::DrawTimeMarker() {
  const float x = MarkerX();
  if (!(x >= float(marginLeft) && x <= float(PlotRight()))) return;
  const int32_t top = marginTop;
  SetPenIndex(15);
  Line(int32_t(x), top + 1, int32_t(x), PlotBottom() - 1);
  const int32_t a = int32_t(x - 3.0f), b = int32_t(x + 3.0f);
  Rectangle(a + 1, top - 11, b, top - 1);
  SetPenIndex(2);
  Line(a, top - 12, b, top - 12);
  Line(a, top - 12, a, top - 1);
  SetPenIndex(1);
  Line(b, top - 1, b, top - 12);
  Line(b, top - 1, a, top - 1);
}

void CurveViewWindow::Redraw() {
  Document* document = ActiveDocument();
  if (!document) return;
  document_ = document;
  document->GetMaxTime(documentLength_, 0);
  fps_ = document->GetFps();
  BeginOffscreen();
  ActiveSequenceIterator sequences;
  if (Sequence* sequence = sequences.First()) {
    // Start values far outside real times let the first sequence set both ends; sequences of 0.5
    // to 2.5 and 1 to 3 together give 0.5 to 3.
    float first = 9e18f, last = -9e18f;
    for (; sequence; sequence = sequences.Next()) {
      first = std::min(first, sequence->GetStart().Get());
      last = std::max(last, sequence->GetEnd().Get());
    }
    rangeMin.x = first;
    rangeMax.x = last;
    // Zero-length sequences would leave nothing to divide the plot by.
    if (!(rangeMax.x - rangeMin.x > 0.0f)) rangeMax.x = rangeMin.x + 1.0f / float(std::max(fps_, 1));
    // The margins may change here, so the size test has to follow. Side margins of 45 and 10 need
    // a window wider than 110 pixels.
    UpdateMargins();
    if (2 * (marginLeft + marginRight) < clientWidth && 2 * (marginTop + marginBottom) < clientHeight) {
      DrawPlot();
    }
  }
  BlitOffscreen();
  EndOffscreen();
}

void CurveViewWindow::DrawPlot() {
  const int32_t left = marginLeft, top = marginTop, right = PlotRight(), bottom = PlotBottom();
  SetPenIndex(1);
  Line(left, top, right, top);
  Line(right, top, right, bottom);
  Line(right, bottom, left, bottom);
  Line(left, bottom, left, top);
  SetPenIndex(2);
  Rectangle(left + 1, top + 1, right - 1, bottom - 1);
  // The marker comes after the fill, which would cover its line, and before the first SetClip,
  // since its grip stands above the plot.
  DrawTimeMarker();
  DrawLegend(left + 10, top + 10);
  SetClip(0, 0, clientWidth, top);
  if (dragging_) DrawDragStatus(10, (top - textHeight) / 2, dragMouseX_, dragMouseY_, dragDx_, dragDy_);
  // This area reaches down to the window's bottom edge, where the time labels stand; the next one
  // reaches to the left edge for the value axis.
  SetClip(left, top, clientWidth - left - marginRight, clientHeight - top);
  DrawTimeAxis();
  SetClip(0, top, clientWidth - marginRight, clientHeight - top - marginBottom);
  DrawValueAxis();
  SetClip(left + 1, top + 1, right - left - 1, bottom - top - 1);
  DrawCurves();
  SetClip(0, 0, 0, 0);
}

}  // namespace vorlan
