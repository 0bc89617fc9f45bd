#pragma once
// The Space Control's curve mathematics, apart from the window: the mapping
// between curve space (seconds, values) and the window's pixels for one track
// type, the Hermite segments between keys with their velocity, the walk of a
// sequence's keys with loops and soft ends, the samples that reach the plot,
// the grid steps and the Overview fit.
#include <cstdint>
#include <vector>

#include "platform/math/vector.h"
#include "scene/time.h"

namespace vorlan {

class Sequence;

// The zoom limits.
inline constexpr float kSpaceMinScaleX = 0.05f;
inline constexpr float kSpaceMaxScaleX = 10000.0f;
inline constexpr float kSpaceMinScaleY = 0.0001f;
inline constexpr float kSpaceMaxScaleY = 10000.0f;

// 1 for a scale track (5203), 2 for a direction track (5204), else 0 (position).
int32_t SpaceTrackIndex(int32_t trackType);
// Pixels per value at vertical scale 1: a length unit, 0.002 of scale, a quarter degree.
double SpaceValueFactor(int32_t index);

struct SpacePoint {
  double x = 0.0;
  double y = 0.0;
};

// One track type's view in a client area of width x height whose plot starts
// at left: x from left to width - 10, y from 20 to height - 20.
struct SpaceView {
  float sx = 1.0f;
  float sy = 0.5f;
  float ox = 0.0f;
  float oy = 0.0f;
  int32_t index = 0;
  int32_t left = 10;
  int32_t width = 0;
  int32_t height = 0;

  double Factor() const { return SpaceValueFactor(index); }
  int32_t Right() const { return width - 10; }
  int32_t Bottom() const { return height - 20; }
  int32_t PlotWidth() const { return width - left - 10; }
  int32_t PlotHeight() const { return height - 40; }
  // (t seconds, v) to pixels and back.
  SpacePoint CurveToPixel(double t, double v) const;
  SpacePoint PixelToCurve(double x, double y) const;
  // A movement in pixels (right, up) as (seconds, value).
  SpacePoint PixelDeltaToValue(double dx, double dy) const;
};

// A key as the curves see it: time in seconds, value and the two tangents as
// stored (a quarter of the derivative by the segment parameter).
struct SpaceKeyPoint {
  double time = 0.0;
  Vector value;
  Vector left;
  Vector right;
};

// The segment from a to b at time t (clamped to it): straight when a's right
// and b's left tangent are zero, cubic Hermite otherwise.
Vector EvaluateSegment(const SpaceKeyPoint& a, const SpaceKeyPoint& b, double t);
// Its derivative by time in value units per second; 0 on a segment of no length.
Vector SegmentVelocity(const SpaceKeyPoint& a, const SpaceKeyPoint& b, double t);

// The keys of one pass of a sequence: before the first key a soft sequence
// comes from the last key one pass earlier, after the last key it goes on to
// the first key one pass later; otherwise the ends hold the end keys' values.
class SpaceCurve {
 public:
  SpaceCurve() = default;
  SpaceCurve(std::vector<SpaceKeyPoint> keys, double start, double end, int32_t fps, bool soft);
  // The keys of a position, scale or direction sequence at the document's rate.
  static SpaceCurve Of(Sequence* sequence, int32_t fps);

  // Two keys or more over a span of some length.
  bool HasCurve() const { return keys_.size() >= 2 && start_ != end_; }
  double Start() const { return start_; }
  // One pass: end - start + one frame.
  double PassLength() const { return pass_; }
  const std::vector<SpaceKeyPoint>& Keys() const { return keys_; }
  Vector ValueAt(double t) const;
  Vector VelocityAt(double t) const;

 private:
  // The segment in force at t; false where the curve holds an end key's value.
  bool SegmentAt(double t, SpaceKeyPoint* a, SpaceKeyPoint* b, Vector* held) const;

  std::vector<SpaceKeyPoint> keys_;
  double start_ = 0.0;
  double end_ = 0.0;
  double pass_ = 0.0;
  bool soft_ = false;
};

// The sampling of one pass: count samples from start over the pass, repeated
// loops times one pass width further right.
struct SpaceSampling {
  double start = 0.0;
  double pass = 0.0;
  int64_t count = 0;
  int32_t loops = 0;

  double TimeOf(int64_t j) const { return start + double(j) * pass / double(count - 1); }
};
// The frames of one pass: end - start plus one frame, counted exactly.
int32_t SpacePassFrames(const Time& start, const Time& end, int32_t fps);
// frames x horizontal scale x 2 samples.
int64_t SpaceSampleCount(int32_t frames, float sx);

// The samples of repetition r whose segments (j - 1, j) may reach the plot:
// j runs from *first + 1 to *last. False when none does.
bool VisibleSamples(const SpaceView& view, const SpaceSampling& sampling, int32_t r, int64_t* first,
                    int64_t* last);
// The repetitions 0..loops that may reach the plot; false when none does.
bool VisiblePasses(const SpaceView& view, const SpaceSampling& sampling, int32_t* first, int32_t* last);

// Grid lines: times from firstTime by timeStep (timeLines + 2 of them) and
// values from firstValue by valueStep (valueLines + 2).
struct SpaceGrid {
  double timeStep = 1.0;
  double valueStep = 100.0;
  double firstTime = 0.0;
  double firstValue = 0.0;
  int64_t timeLines = 0;
  int64_t valueLines = 0;
};
// Steps double until a line fits every 25 pixels, then the value step halves
// until five whole steps fit; each loop ends after 64 rounds, since equal top
// and bottom values never give a step.
SpaceGrid ComputeSpaceGrid(const SpaceView& view);

// Overview: the view that fits start .. totalEnd and the values smallest ..
// largest into 4.5 % .. 94.5 % of the plot.
void FitSpaceView(SpaceView* view, double start, double totalEnd, double smallest, double largest);

// Zoom about a pixel: scales from those at the press by the movement since,
// within the zoom limits; the curve point under (px, py) stays there.
void ZoomSpaceView(SpaceView* view, float sx0, float sy0, int32_t ax, int32_t ay, int32_t px, int32_t py);
// The curves follow a movement of mx right and my up.
void PanSpaceView(SpaceView* view, int32_t mx, int32_t my);

}  // namespace vorlan
