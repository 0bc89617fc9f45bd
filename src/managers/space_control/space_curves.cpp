/*
 * Turns a sequence's keys into values and velocities over time, and maps those to and from window
 * pixels. SpaceCurve::Of copies the keys out; SegmentAt then picks the two keys in force at a
 * time, and ValueAt and VelocityAt pass that pair to the segment functions or fall back on a held
 * value. The pixel side rests on SpaceView, whose scales and offsets the fit, zoom and pan
 * functions change in place. VisiblePasses narrows the repetitions and VisibleSamples the samples
 * within one, both from the same SpaceSampling.
 */
#include "managers/space_control/space_curves.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "scene/time.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Pixels per second at horizontal scale 1.
constexpr double kPixelsPerSecond = 100.0;
// Lines closer than this never show apart; the grid is at least this far.
constexpr double kGridSpacing = 25.0;
// Enough halvings to bring any count that fits 2^62 to 0.
constexpr int32_t kStepRounds = 64;
// Counts beyond this are clamped before they are multiplied.
constexpr double kMaxCount = 1e15;

// The comparison is exact, so the smallest non-zero tangent component already selects the cubic
// form for x, y and z alike.
bool IsZero(const Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

Vector Combine(double a, const Vector& p, double b, const Vector& q) {
  return Vector(float(a * p.x + b * q.x), float(a * p.y + b * q.y), float(a * p.z + b * q.z));
}

int64_t TruncatedCount(double value) {
  // The negated test also sends NaN to 0, and the clamp below brings infinity down to a value the
  // cast can hold.
  if (!(value > 0.0)) return 0;
  return int64_t(std::min(value, kMaxCount));
}

float LimitOr(float value, float lo, float hi, float otherwise) {
  // std::clamp would hand NaN straight through, hence the separate fallback.
  return std::isfinite(value) ? std::clamp(value, lo, hi) : otherwise;
}

}  // namespace

int32_t SpaceTrackIndex(int32_t trackType) {
  if (trackType == TRACK_SCALE) return 1;
  if (trackType == TRACK_DIRECTION) return 2;
  return 0;
}

double SpaceValueFactor(int32_t index) {
  if (index == 1) return 500.0;
  if (index == 2) return 4.0 * kDegreesPerRadian;
  return 1.0;
}

SpacePoint SpaceView::CurveToPixel(double t, double v) const {
  // The offsets count pixels at scale 1 and are added before scaling. With sx 2, ox 10 and left
  // 60, one second lands at 2 * (10 + 100) + 60 = 280. Values are subtracted because pixel y grows
  // downwards.
  return {double(sx) * (double(ox) + kPixelsPerSecond * t) + left, Bottom() - double(sy) * (double(oy) + Factor() * v)};
}

SpacePoint SpaceView::PixelToCurve(double x, double y) const {
  // The inverse factors as the value labels read them.
  static constexpr double kInverse[3] = {1.0, 0.002, 0.017453292519943295 * 0.25};
  const double v = -(y - Bottom()) / double(sy) - double(oy);
  return {((x - left) / double(sx) - double(ox)) * 0.01, v * kInverse[index >= 0 && index < 3 ? index : 0]};
}

SpacePoint SpaceView::PixelDeltaToValue(double dx, double dy) const {
  return {dx / double(sx) * 0.01, dy / double(sy) / Factor()};
}

Vector EvaluateSegment(const SpaceKeyPoint& a, const SpaceKeyPoint& b, double t) {
  const double length = b.time - a.time;
  // A segment of no length takes u = 0 and so yields a's value instead of dividing by zero.
  const double u = length == 0.0 ? 0.0 : std::clamp((t - a.time) / length, 0.0, 1.0);
  if (IsZero(a.right) && IsZero(b.left)) return Combine(1.0 - u, a.value, u, b.value);
  const double u2 = u * u, u3 = u2 * u;
  const double h2 = 3.0 * u2 - 2.0 * u3;
  const double h3 = u3 - 2.0 * u2 + u;
  const double h4 = u3 - u2;
  const Vector ends = Combine(1.0 - h2, a.value, h2, b.value);
  // The 4 undoes the stored quarter, and the minus is there because a left tangent points back
  // from its key. At u = 0.5, h3 is 0.125 and h4 is -0.125, so the curve passes the midpoint of
  // the values plus half of each tangent.
  const Vector tangents = Combine(4.0 * h3, a.right, -4.0 * h4, b.left);
  return Vector(ends.x + tangents.x, ends.y + tangents.y, ends.z + tangents.z);
}

Vector SegmentVelocity(const SpaceKeyPoint& a, const SpaceKeyPoint& b, double t) {
  const double length = b.time - a.time;
  if (length == 0.0) return Vector();
  if (IsZero(a.right) && IsZero(b.left)) return Combine(-1.0 / length, a.value, 1.0 / length, b.value);
  // Outside the segment this gives the slope at the nearer end, not 0; the weights below are the
  // derivatives by u of those in EvaluateSegment, divided by the length to become per second.
  const double u = std::clamp((t - a.time) / length, 0.0, 1.0);
  const double d1 = 6.0 * u * u - 6.0 * u;
  const double d3 = 3.0 * u * u - 4.0 * u + 1.0;
  const double d4 = 3.0 * u * u - 2.0 * u;
  const Vector ends = Combine(d1 / length, a.value, -d1 / length, b.value);
  const Vector tangents = Combine(4.0 * d3 / length, a.right, -4.0 * d4 / length, b.left);
  return Vector(ends.x + tangents.x, ends.y + tangents.y, ends.z + tangents.z);
}

SpaceCurve::SpaceCurve(std::vector<SpaceKeyPoint> keys, double start, double end, int32_t fps, bool soft)
    : keys_(std::move(keys)), start_(start), end_(end), pass_(end - start + 1.0 / std::max(fps, 1)), soft_(soft) {}

SpaceCurve SpaceCurve::Of(Sequence* sequence, int32_t fps) {
  std::vector<SpaceKeyPoint> keys;
  // Keys keep the order of the sequence, and SegmentAt's binary search relies on that order
  // ascending in time. Keys without PSR data are left out.
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
    const PSRKeyData* data = PSRKeyData::Of(key);
    if (!data) continue;
    keys.push_back({key->GetTime().Get(), data->value, data->left, data->right});
  }
  return SpaceCurve(std::move(keys), sequence->GetStart().Get(), sequence->GetEnd().Get(), fps,
                    sequence->GetSoft() != 0);
}

// With no keys, held stays untouched and the caller's default Vector is the result; with one key,
// its value holds at every time.
bool SpaceCurve::SegmentAt(double t, SpaceKeyPoint* a, SpaceKeyPoint* b, Vector* held) const {
  if (keys_.empty()) return false;
  const SpaceKeyPoint& first = keys_.front();
  const SpaceKeyPoint& last = keys_.back();
  *held = last.value;
  if (keys_.size() < 2) return false;
  if (t > last.time) {
    if (!soft_) return false;
    *a = last;
    *b = first;
    // Only the copy moves. With keys at 1 s and 2 s and a pass of 4 s, the wrapping segment runs
    // from 2 s to 5 s.
    b->time += pass_;
    return true;
  }
  // The key that ends the segment: the first not before t.
  size_t i = size_t(std::lower_bound(keys_.begin(), keys_.end(), t,
                                     [](const SpaceKeyPoint& k, double time) { return k.time < time; }) -
                    keys_.begin());
  if (i == 0) {
    if (soft_ && first.time > start_) {
      *a = last;
      a->time -= pass_;
      *b = first;
      return true;
    }
    *held = first.value;
    // Exactly on the first key the first segment is used with u = 0, so VelocityAt gives its
    // starting slope there.
    if (t < first.time) return false;
    i = 1;
  }
  *a = keys_[i - 1];
  *b = keys_[i];
  return true;
}

Vector SpaceCurve::ValueAt(double t) const {
  SpaceKeyPoint a, b;
  Vector held;
  return SegmentAt(t, &a, &b, &held) ? EvaluateSegment(a, b, t) : held;
}

Vector SpaceCurve::VelocityAt(double t) const {
  SpaceKeyPoint a, b;
  Vector held;
  return SegmentAt(t, &a, &b, &held) ? SegmentVelocity(a, b, t) : Vector();
}

int32_t SpacePassFrames(const Time& start, const Time& end, int32_t fps) {
  Time pass, frame;
  frame.Set(1, std::max(fps, 1));
  Time::Sub(pass, end, start);
  Time::Add(pass, pass, frame);
  return pass.GetFrame(std::max(fps, 1));
}

int64_t SpaceSampleCount(int32_t frames, float sx) { return TruncatedCount(double(frames) * double(sx) * 2.0); }

bool VisibleSamples(const SpaceView& view, const SpaceSampling& sampling, int32_t r, int64_t* first, int64_t* last) {
  if (sampling.count < 2) return false;
  const double passWidth = double(view.sx) * kPixelsPerSecond * sampling.pass;
  const double step = passWidth / double(sampling.count - 1);
  const double base = view.CurveToPixel(sampling.start, 0.0).x + double(r) * passWidth;
  // One sample more on each side keeps the segments that cross a plot edge.
  const double lo = std::ceil((view.left - base) / step) - 1.0;
  const double hi = std::floor((view.Right() - base) / step) + 1.0;
  // Has to come before the casts: converting NaN or infinity to an integer is undefined.
  if (!(step > 0.0) || !std::isfinite(lo) || !std::isfinite(hi)) return false;
  const double end = double(sampling.count - 1);
  *first = int64_t(std::clamp(lo, 0.0, end));
  *last = int64_t(std::clamp(hi, 0.0, end));
  // A segment needs two samples, so a range clamped onto a single end sample counts as nothing to
  // draw.
  return *first < *last;
}

bool VisiblePasses(const SpaceView& view, const SpaceSampling& sampling, int32_t* first, int32_t* last) {
  const double passWidth = double(view.sx) * kPixelsPerSecond * sampling.pass;
  const double base = view.CurveToPixel(sampling.start, 0.0).x;
  // Repetition r covers base + r * passWidth up to one width further. With base -190, width 100
  // and a plot from 60 to 390, lo is ceil(1.5) = 2 and hi is floor(5.8) = 5.
  const double lo = std::ceil((view.left - base) / passWidth - 1.0);
  const double hi = std::floor((view.Right() - base) / passWidth);
  if (!(passWidth > 0.0) || !std::isfinite(lo) || !std::isfinite(hi)) return false;
  const double loops = double(std::max(sampling.loops, 0));
  *first = int32_t(std::clamp(lo, 0.0, loops));
  *last = int32_t(std::clamp(hi, -1.0, loops));
  return *first <= *last;
}

SpaceGrid ComputeSpaceGrid(const SpaceView& view) {
  static constexpr double kValueSteps[3] = {100.0, 1.0, 0.7853982};
  SpaceGrid grid;
  const SpacePoint topLeft = view.PixelToCurve(view.left, 20);
  const SpacePoint bottomRight = view.PixelToCurve(view.Right(), view.Bottom());
  grid.valueStep = kValueSteps[view.index >= 0 && view.index < 3 ? view.index : 0];
  grid.timeLines = TruncatedCount(bottomRight.x - topLeft.x);
  // A count of 40 over 330 pixels would need 1000 pixels, then 20 need 500, then 10 need 250, so
  // the time step ends at 4 seconds.
  for (int32_t i = 0; i < kStepRounds && double(grid.timeLines) * kGridSpacing > view.PlotWidth(); ++i) {
    grid.timeLines /= 2;
    grid.timeStep *= 2.0;
  }
  const double range = topLeft.y - bottomRight.y;
  grid.valueLines = TruncatedCount(range / grid.valueStep);
  for (int32_t i = 0; i < kStepRounds && double(grid.valueLines) * kGridSpacing > view.PlotHeight(); ++i) {
    grid.valueLines /= 2;
    grid.valueStep *= 2.0;
  }
  // Counts afresh from the range, as the halved count has lost its fractions. A range of 160 at
  // step 100 gives 1 line, then 3 at 50 and 6 at 25.
  for (int32_t i = 0; i < kStepRounds && grid.valueLines < 5; ++i) {
    grid.valueStep *= 0.5;
    grid.valueLines = TruncatedCount(range / grid.valueStep);
  }
  grid.firstTime = std::trunc(topLeft.x / grid.timeStep) * grid.timeStep;
  grid.firstValue = std::trunc(bottomRight.y / grid.valueStep) * grid.valueStep;
  return grid;
}

void FitSpaceView(SpaceView* view, double start, double totalEnd, double smallest, double largest) {
  // The extents must be measured at scale 1 without offset, since CurveToPixel reads these fields.
  view->sx = view->sy = 1.0f;
  view->ox = view->oy = 0.0f;
  const SpacePoint p1 = view->CurveToPixel(start, largest);
  const SpacePoint p2 = view->CurveToPixel(totalEnd, smallest);
  double dx = p2.x - p1.x, dy = p2.y - p1.y;
  if (!(dx >= 0.001)) dx = 0.001;
  // Equal values have no height to fit, so the plot height stands in and the scale becomes 0.9.
  if (dy == 0.0) {
    dy = view->PlotHeight();
  } else if (!(dy >= 0.001)) {
    dy = 0.001;
  }
  view->sx = LimitOr(float(0.9 * view->PlotWidth() / dx), kSpaceMinScaleX, kSpaceMaxScaleX, 1.0f);
  view->sy = LimitOr(float(0.9 * view->PlotHeight() / dy), kSpaceMinScaleY, kSpaceMaxScaleY, 1.0f);
  // For 2 to 6 seconds in a 330 pixel plot, dx is 400, sx 0.7425 and ox 20 - 200 = -180. The start
  // then lies 0.7425 * 20 = 14.85 pixels in, which is 4.5 %.
  const float ox = float(0.05 * dx - kPixelsPerSecond * start);
  const float oy = float(0.05 * dy - view->Factor() * smallest);
  view->ox = std::isfinite(ox) ? ox : 0.0f;
  view->oy = std::isfinite(oy) ? oy : 0.0f;
}

void ZoomSpaceView(SpaceView* view, float sx0, float sy0, int32_t ax, int32_t ay, int32_t px, int32_t py) {
  const SpacePoint before = view->PixelToCurve(px, py);
  // Starts from the scale at the press, so ax is the whole movement since then and repeated calls
  // do not compound; 300 pixels give a factor of 1.3.
  view->sx = LimitOr(sx0 * (1.0f + 0.001f * float(ax)), kSpaceMinScaleX, kSpaceMaxScaleX, view->sx);
  view->sy = LimitOr(sy0 * (1.0f + 0.001f * float(ay)), kSpaceMinScaleY, kSpaceMaxScaleY, view->sy);
  const SpacePoint after = view->PixelToCurve(px, py);
  // The drift of the point under the pixel, turned back into pixels at scale 1, is what the offset
  // has to make up.
  view->ox -= float((before.x - after.x) * kPixelsPerSecond);
  view->oy -= float((before.y - after.y) * view->Factor());
}

void PanSpaceView(SpaceView* view, int32_t mx, int32_t my) {
  // CurveToPixel multiplies the offset by the scale, so 7 pixels at scale 2 must add 3.5.
  view->ox += float(mx) / view->sx;
  view->oy += float(my) / view->sy;
}

}  // namespace vorlan
