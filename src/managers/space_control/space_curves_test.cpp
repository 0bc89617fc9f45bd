// The Space Control's curve mathematics without a window: conversions, the
// Hermite segments against scipy, the walk with soft ends, the samples that
// reach the plot, the grid and the Overview fit.
#include "managers/space_control/space_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "python_script.h"

namespace vorlan {
namespace {
namespace space_curves_test {

// The plot runs from x 60 to 390 and y 20 to 180, so it is 330 by 160 pixels; the expected numbers
// in the tests below depend on these sizes. The vertical scale defaults to 1 here, not to
// SpaceView's 0.5.
SpaceView ViewOf(int32_t index, float sx = 1.0f, float sy = 1.0f, float ox = 0.0f, float oy = 0.0f) {
  SpaceView view;
  view.index = index;
  view.sx = sx;
  view.sy = sy;
  view.ox = ox;
  view.oy = oy;
  view.left = 60;
  view.width = 400;
  view.height = 200;
  return view;
}

// The left tangent comes before the right one, in the field order of SpaceKeyPoint.
SpaceKeyPoint KeyAt(double time, const Vector& value, const Vector& left = Vector(), const Vector& right = Vector()) {
  return {time, value, left, right};
}

TEST(SpaceCurvesTest, OneSecondIsAHundredPixelsAndOnePixelAUnitOfEachTrackType) {
  struct Case {
    int32_t index;
    double valuePerPixel;
  } cases[] = {{0, 1.0}, {1, 0.002}, {2, 0.25 * 0.017453292519943295}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const SpaceView view = ViewOf(c.index);
    const SpacePoint zero = view.CurveToPixel(0.0, 0.0);
    EXPECT_DOUBLE_EQ(view.CurveToPixel(1.0, 0.0).x - zero.x, 100.0);
    // A larger value lies higher and so has the smaller y, which is why the zero point comes first
    // in the difference.
    EXPECT_NEAR(zero.y - view.CurveToPixel(0.0, c.valuePerPixel).y, 1.0, 1e-9);
    const SpacePoint delta = view.PixelDeltaToValue(100.0, 1.0);
    EXPECT_DOUBLE_EQ(delta.x, 1.0);
    EXPECT_NEAR(delta.y, c.valuePerPixel, 1e-12);
  }
}

TEST(SpaceCurvesTest, PixelToCurveUndoesCurveToPixel) {
  for (int32_t index = 0; index < 3; ++index) {
    // Scales other than 1 together with offsets other than 0 are needed here: otherwise adding the
    // offset after scaling instead of before would give the same pixels.
    const SpaceView view = ViewOf(index, 3.7f, 0.21f, -12.5f, 40.0f);
    for (double t : {-2.0, 0.0, 0.04, 7.3}) {
      for (double v : {-300.0, -0.5, 0.0, 0.001, 2.5}) {
        const SpacePoint p = view.CurveToPixel(t, v);
        const SpacePoint back = view.PixelToCurve(p.x, p.y);
        EXPECT_NEAR(back.x, t, 1e-4) << index;
        EXPECT_NEAR(back.y, v, 1e-4) << index;
      }
    }
  }
}

TEST(SpaceCurvesTest, ZeroTangentsGiveAStraightSegmentAndOneComponentACubicOne) {
  const SpaceKeyPoint a = KeyAt(1.0, Vector(0, 10, 0));
  const SpaceKeyPoint b = KeyAt(3.0, Vector(100, 30, -40));
  for (double u : {0.0, 0.25, 0.5, 0.9, 1.0}) {
    // The keys lie 2 seconds apart, so u maps to 1 + 2u, and the x speed is 100 / 2 = 50
    // throughout.
    const Vector p = EvaluateSegment(a, b, 1.0 + 2.0 * u);
    EXPECT_NEAR(p.x, 100.0 * u, 1e-4);
    EXPECT_NEAR(p.y, 10.0 + 20.0 * u, 1e-4);
    const Vector speed = SegmentVelocity(a, b, 1.0 + 2.0 * u);
    EXPECT_NEAR(speed.x, 50.0, 1e-4);
  }
  // One non-zero component bends every component of the whole segment.
  SpaceKeyPoint bent = a;
  bent.right = Vector(0, 0, 5);
  const Vector q = EvaluateSegment(bent, b, 1.5);
  // At 1.5 s u is 0.25 and the cubic weight 3/16 - 2/64 = 0.15625, so x is 15.625 where the
  // straight line would give 25, although the tangent has no x part.
  EXPECT_GT(std::fabs(q.x - 25.0), 1.0);
  // Both tangent weights vanish at the ends, so the curve still passes through its keys.
  EXPECT_NEAR(EvaluateSegment(bent, b, 1.0).x, 0.0, 1e-5);
  EXPECT_NEAR(EvaluateSegment(bent, b, 3.0).z, -40.0, 1e-4);
  // A segment of no length stands still.
  EXPECT_EQ(Vector::Length(SegmentVelocity(a, KeyAt(1.0, Vector(5, 5, 5)), 1.0)), 0.0f);
}

// scipy's cubic Hermite spline over the same ends and derivatives, and the
// norm of its derivative, at 100 points of each segment.
constexpr char kHermiteCheck[] = R"(
import sys
try:
    import numpy as np
    from scipy.interpolate import CubicHermiteSpline
except ImportError:
    sys.exit(3)
lines = sys.stdin.read().split('\n')
for line in lines:
    if not line.strip():
        continue
    v = [float(x) for x in line.split()]
    t0, t1 = v[0], v[1]
    pa, pb, ra, lb = v[2:5], v[5:8], v[8:11], v[11:14]
    dt = t1 - t0
    if all(c == 0.0 for c in ra + lb):
        ts = np.linspace(t0, t1, 100)
        vals = [[pa[k] + (t - t0) / dt * (pb[k] - pa[k]) for k in range(3)] for t in ts]
        speed = [np.linalg.norm(np.array(pb) - np.array(pa)) / dt for t in ts]
    else:
        spline = CubicHermiteSpline([t0, t1], np.array([pa, pb]), np.array([[4 * r / dt for r in ra], [-4 * l / dt for l in lb]]))
        ts = np.linspace(t0, t1, 100)
        vals = spline(ts)
        speed = np.linalg.norm(spline.derivative()(ts), axis=1)
    for t, p, s in zip(ts, vals, speed):
        print('%.9f %.9f %.9f %.9f %.9f' % (t, p[0], p[1], p[2], s))
)";

TEST(SpaceCurvesTest, SegmentsAndSpeedAgreeWithScipysHermiteSpline) {
  // Tangents on both sides, on one side only, and none at all, the last of which takes the
  // straight branch.
  const SpaceKeyPoint segments[][2] = {
      {KeyAt(0.0, Vector(0, 0, 0), Vector(), Vector(10, -5, 2)), KeyAt(2.0, Vector(50, 20, -10), Vector(-3, 4, 1))},
      {KeyAt(1.0, Vector(1, 1, 1), Vector(), Vector(0, 0.2f, 0)), KeyAt(1.5, Vector(1.5f, 0.5f, 2))},
      {KeyAt(-1.0, Vector(3, 2, 1)), KeyAt(4.0, Vector(-7, 12, 6))},
  };
  std::ostringstream input;
  // Nine significant digits are enough to carry any float through text unchanged.
  input.precision(9);
  for (const auto& s : segments) {
    const SpaceKeyPoint& a = s[0];
    const SpaceKeyPoint& b = s[1];
    input << a.time << ' ' << b.time;
    // The order has to match the slices in the script: two times, then both values, a's right
    // tangent and b's left one, fourteen numbers a line.
    for (const Vector* v : {&a.value, &b.value, &a.right, &b.left}) input << ' ' << v->x << ' ' << v->y << ' ' << v->z;
    input << '\n';
  }
  const test::PythonResult reference = test::RunPythonScript(kHermiteCheck, input.str());
  ASSERT_TRUE(reference.ran) << reference.problem;
  std::istringstream lines(reference.output);
  int32_t checked = 0;
  for (const auto& s : segments) {
    for (int32_t i = 0; i < 100; ++i, ++checked) {
      double t, x, y, z, speed;
      ASSERT_TRUE(lines >> t >> x >> y >> z >> speed);
      // Evaluates at the time the script printed, so both sides compare the same point.
      const Vector p = EvaluateSegment(s[0], s[1], t);
      EXPECT_NEAR(p.x, x, 1e-4);
      EXPECT_NEAR(p.y, y, 1e-4);
      EXPECT_NEAR(p.z, z, 1e-4);
      // The tolerance grows with speeds above 1, as the rounding error of float components does.
      EXPECT_NEAR(Vector::Length(SegmentVelocity(s[0], s[1], t)), speed, 1e-3 * std::max(1.0, speed));
    }
  }
  // Three segments of 100 points each.
  EXPECT_EQ(checked, 300);
}

TEST(SpaceCurvesTest, TheWalkHoldsTheEndsOrWrapsThemWhenSoft) {
  // Span 0..3 s at 1 fps: one pass lasts 4 s.
  const std::vector<SpaceKeyPoint> keys = {KeyAt(1.0, Vector(10, 0, 0)), KeyAt(2.0, Vector(20, 0, 0))};
  const SpaceCurve hard(keys, 0.0, 3.0, 1, false);
  EXPECT_EQ(hard.ValueAt(0.5).x, 10.0f);
  EXPECT_EQ(hard.ValueAt(3.5).x, 20.0f);
  // A held value does not move, so its velocity is 0.
  EXPECT_EQ(Vector::Length(hard.VelocityAt(3.5)), 0.0f);
  EXPECT_NEAR(hard.ValueAt(1.5).x, 15.0f, 1e-5);

  const SpaceCurve soft(keys, 0.0, 3.0, 1, true);
  // After the last key towards the first key one pass later (at 5 s), and
  // before the first from the last key one pass earlier (at -2 s).
  EXPECT_NEAR(soft.ValueAt(3.5).x, 20.0f - 10.0f * 1.5f / 3.0f, 1e-4);
  // 0.5 s lies 2.5 s into the 3 s segment that starts at -2 s, giving 20 - 8.33 = 11.67.
  EXPECT_NEAR(soft.ValueAt(0.5).x, 20.0f - 10.0f * 2.5f / 3.0f, 1e-4);
  EXPECT_NEAR(soft.VelocityAt(3.5).x, -10.0f / 3.0f, 1e-4);

  const SpaceCurve one({KeyAt(1.0, Vector(4, 5, 6))}, 0.0, 3.0, 1, false);
  EXPECT_FALSE(one.HasCurve());
  // Two keys are not enough when the span itself has no length.
  EXPECT_FALSE(SpaceCurve(keys, 2.0, 2.0, 1, false).HasCurve());
}

TEST(SpaceCurvesTest, SampleCountFollowsFramesAndScale) {
  Time start, end;
  // One second holds 30 frames, and the extra frame of the pass makes 31.
  EXPECT_EQ(SpacePassFrames(start, end.Set(1, 1), 30), 31);
  // An empty span still lasts one frame.
  EXPECT_EQ(SpacePassFrames(start.Set(7, 30), end.Set(7, 30), 30), 1);
  EXPECT_EQ(SpaceSampleCount(25, 1.0f), 50);
  EXPECT_EQ(SpaceSampleCount(15001, 10000.0f), int64_t(15001) * 10000 * 2);
  // 1 * 0.05 * 2 is 0.1 and truncates to 0, a count that VisibleSamples turns down.
  EXPECT_EQ(SpaceSampleCount(1, 0.05f), 0);
}

// Work per paint stays with the plot: only passes and samples that reach it.
TEST(SpaceCurvesTest, OnlyPassesAndSamplesThatReachThePlotAreWalked) {
  SpaceView view = ViewOf(0, 10000.0f);
  SpaceSampling sampling;
  sampling.start = 0.0;
  // 15001 frames at 25 per second.
  sampling.pass = 600.04;
  sampling.count = SpaceSampleCount(15001, view.sx);
  int64_t first = 0, last = 0;
  ASSERT_TRUE(VisibleSamples(view, sampling, 0, &first, &last));
  EXPECT_EQ(first, 0);
  // Samples lie about 2 pixels apart, so some 165 of the 300 million cover the 330 pixel plot.
  EXPECT_LT(last - first, 1000);

  // A view scrolled past the first pass of ten: the later passes still show.
  view = ViewOf(0, 1.0f, 1.0f, -250.0f);
  sampling.pass = 1.0;
  sampling.count = 50;
  sampling.loops = 9;
  int32_t firstPass = 0, lastPass = 0;
  ASSERT_TRUE(VisiblePasses(view, sampling, &firstPass, &lastPass));
  // The first pass starts at x -190 and each is 100 pixels wide. Pass 2 covers 10 to 110 and
  // reaches the left edge at 60; pass 5 starts at 310, while pass 6 would start at 410, beyond the
  // right edge at 390.
  EXPECT_EQ(firstPass, 2);
  EXPECT_EQ(lastPass, 5);
  // This pass ends at x -90, so both of its bounds clamp to sample 49 and no segment remains.
  EXPECT_FALSE(VisibleSamples(view, sampling, 0, &first, &last));
  ASSERT_TRUE(VisibleSamples(view, sampling, 3, &first, &last));
  // Pass 3 covers 110 to 210, wholly inside the plot, so its 50 samples are all kept.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 49);

  // NaN has to be turned down before the bounds become integers.
  view.sx = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(VisiblePasses(view, sampling, &firstPass, &lastPass));
  EXPECT_FALSE(VisibleSamples(view, sampling, 0, &first, &last));
}

TEST(SpaceCurvesTest, ValueStepHalvesUntilFiveStepsFit) {
  struct Case {
    const char* name;
    SpaceView view;
  } cases[] = {
      {"position at scale 1", ViewOf(0)},
      {"scale zoomed in", ViewOf(1, 1.0f, 30.0f)},
      {"direction zoomed out", ViewOf(2, 0.2f, 0.001f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpaceGrid grid = ComputeSpaceGrid(c.view);
    // Only y matters here, so any x will do.
    const double range = c.view.PixelToCurve(0, 20).y - c.view.PixelToCurve(0, c.view.Bottom()).y;
    EXPECT_GE(range / grid.valueStep, 5.0);
    // The bound is looser than for time because halving up to five steps may crowd the lines: it
    // stops below ten, and 9 lines at 25 pixels need 225 of the 160 available.
    EXPECT_LE(double(grid.valueLines) * 25.0, 2.0 * c.view.PlotHeight() + 50.0);
    EXPECT_LE(double(grid.timeLines) * 25.0, c.view.PlotWidth());
  }
}

TEST(SpaceCurvesTest, AGridOfEqualTopAndBottomValuesEnds) {
  // Vertical scale 10000 at offset 1e20: every pixel row is the same value.
  const SpaceView view = ViewOf(0, 1.0f, 10000.0f, 0.0f, 1e20f);
  const SpaceGrid grid = ComputeSpaceGrid(view);
  // The range is 0, so the count stays 0 however small the step gets, and only the round limit
  // ends the halving.
  EXPECT_EQ(grid.valueLines, 0);
  const SpaceView broken = ViewOf(0, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN());
  const SpaceGrid none = ComputeSpaceGrid(broken);
  // An infinite horizontal scale puts both plot edges at the same time, which leaves no seconds to
  // count.
  EXPECT_EQ(none.timeLines, 0);
}

TEST(SpaceCurvesTest, OverviewFitsTheSpanAndTheValues) {
  SpaceView view = ViewOf(0);
  FitSpaceView(&view, 2.0, 6.0, -50.0, 150.0);
  const double plotWidth = view.PlotWidth(), plotHeight = view.PlotHeight();
  EXPECT_NEAR(view.CurveToPixel(2.0, 0.0).x - view.left, 0.045 * plotWidth, 1e-3);
  EXPECT_NEAR(view.CurveToPixel(6.0, 0.0).x - view.left, 0.945 * plotWidth, 1e-3);
  // The 200 values give sy 0.9 * 160 / 200 = 0.72 and oy 10 + 50 = 60, so -50 lies 0.72 * 10 = 7.2
  // pixels above the bottom, 4.5 % of 160.
  EXPECT_NEAR(view.Bottom() - view.CurveToPixel(0.0, -50.0).y, 0.045 * plotHeight, 1e-3);
  EXPECT_NEAR(view.Bottom() - view.CurveToPixel(0.0, 150.0).y, 0.945 * plotHeight, 1e-3);

  SpaceView flat = ViewOf(1);
  FitSpaceView(&flat, 0.0, 1.0, 1.0, 1.0);
  // With equal values the height used is that of the plot, so 0.9 is left.
  EXPECT_FLOAT_EQ(flat.sy, 0.9f);
}

TEST(SpaceCurvesTest, ZoomKeepsThePressedPointAndPanFollowsTheMouse) {
  SpaceView view = ViewOf(2, 1.0f, 0.5f, 10.0f, -3.0f);
  const SpacePoint under = view.PixelToCurve(200, 90);
  ZoomSpaceView(&view, 1.0f, 0.5f, 300, -200, 200, 90);
  EXPECT_FLOAT_EQ(view.sx, 1.3f);
  // 200 pixels down take a fifth off the scale of 0.5 at the press.
  EXPECT_FLOAT_EQ(view.sy, 0.4f);
  const SpacePoint p = view.CurveToPixel(under.x, under.y);
  EXPECT_NEAR(p.x, 200.0, 1.0);
  EXPECT_NEAR(p.y, 90.0, 1.0);
  // Far beyond the limits.
  ZoomSpaceView(&view, 1.0f, 0.5f, -5000, 1000000000, 200, 90);
  // The factor here is 1 - 5 = -4; the lower limit keeps the scale positive, so the mapping cannot
  // flip.
  EXPECT_EQ(view.sx, kSpaceMinScaleX);
  EXPECT_EQ(view.sy, kSpaceMaxScaleY);

  SpaceView panned = ViewOf(0, 2.0f, 4.0f);
  const SpacePoint before = panned.CurveToPixel(1.0, 10.0);
  // The offsets grow by 7 / 2 = 3.5 and 5 / 4 = 1.25, which the scales turn back into 7 and 5
  // pixels.
  PanSpaceView(&panned, 7, 5);
  const SpacePoint after = panned.CurveToPixel(1.0, 10.0);
  EXPECT_NEAR(after.x - before.x, 7.0, 1e-4);
  EXPECT_NEAR(before.y - after.y, 5.0, 1e-4);
}

}  // namespace space_curves_test
}  // namespace
}  // namespace vorlan
