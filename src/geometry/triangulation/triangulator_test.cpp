/*
 * Checks the triangulator through its two entries, and its debug drawing through a recording pane.
 * Most tests go through Triangulate, which copies the returned index array into a Result and frees
 * the original. Proper polygons are judged by triangle count, winding and total area, which
 * together show gaps, overlaps and flipped triangles. Malformed input is held to weaker promises:
 * the answer code, an upper bound on the count and indices within the caller's points. The debug
 * tests change the process-wide flags and pane hook, so their fixture puts both back.
 */
#include "geometry/triangulation/triangulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <algorithm>
#include <vector>

#include "geometry/outline_normal.h"
#include "geometry/triangulation/triangulation_test_support.h"
#include "geometry/triangulation/triangulator_debug.h"
#include "scene/debug_flags.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace triangulator_test {

using test::RegularPolygon;
using test::ShoelaceArea;
using test::TriangleNormal;
using test::TrianglesArea;

// What one call gave back: triangles holds three point indices per triangle, and nullArray keeps
// whether the returned pointer was null, which an empty vector could not tell.
struct Result {
  int32_t answer = -1;
  std::vector<int32_t> triangles;
  int32_t count = 0;
  bool nullArray = true;
};

Result Triangulate(const std::vector<Vector>& points, const std::vector<int32_t>& counts) {
  Result r;
  // The pointer and the count start with values no proper answer has, so a call that leaves them
  // unwritten cannot pass for one that found no triangles.
  int32_t* triangles = reinterpret_cast<int32_t*>(1);
  r.count = -1;
  r.answer = TriangulateWithHoles(points.empty() ? nullptr : points.data(), int32_t(points.size()),
                                  counts.empty() ? nullptr : counts.data(), int32_t(counts.size()), &triangles,
                                  &r.count);
  r.nullArray = triangles == nullptr;
  if (triangles) r.triangles.assign(triangles, triangles + 3 * r.count);
  MemFree(triangles);
  return r;
}

// Every triangle's normal must point along the outline's Newell normal.
void ExpectWinding(const std::vector<Vector>& points, int32_t outlineCount, const Result& r) {
  // The normal comes from the outline's points alone, which stand first in the array; the holes
  // run the other way and would take away from it.
  const Vector normal = ComputeOutlineNormal(points.data(), outlineCount);
  for (int32_t t = 0; t < r.count; ++t) {
    const Vector n = TriangleNormal(points[r.triangles[3 * t]], points[r.triangles[3 * t + 1]],
                                    points[r.triangles[3 * t + 2]]);
    // The comparison is strict, so a triangle without area, whose normal is zero, fails as well as
    // a flipped one.
    EXPECT_GT(n.x * normal.x + n.y * normal.y + n.z * normal.z, 0.0f) << "triangle " << t;
  }
}

// Plane 0 leaves the points as they are. Each of the others keeps lengths, the tilted one because
// 0.6 squared plus 0.8 squared is 1, so areas can be compared with the flat polygon. Swapping y
// and z mirrors the shape, which the winding check bears because it takes its normal from the
// mapped points.
std::vector<Vector> Mapped(std::vector<Vector> points, int plane) {
  for (Vector& p : points) {
    if (plane == 1) p = Vector(p.x, p.z, p.y);                   // x-z plane
    if (plane == 2) p = Vector(p.z + 3, p.x, p.y - 1);           // y-z plane, moved
    if (plane == 3) p = Vector(p.x, 0.6f * p.y, 0.8f * p.y + 2);  // tilted
  }
  return points;
}

TEST(TriangulatorTest, ConvexOutlinesGiveNMinusTwoTrianglesWithTheOutlinesWinding) {
  for (int n : {3, 4, 7, 20}) {
    for (bool clockwise : {false, true}) {
      for (int plane = 0; plane < 4; ++plane) {
        SCOPED_TRACE(::testing::Message() << n << " points, clockwise " << clockwise << ", plane " << plane);
        const std::vector<Vector> points = Mapped(RegularPolygon(n, 2.0f, 0.5f, -1.0f, clockwise), plane);
        const Result r = Triangulate(points, {n});
        ASSERT_EQ(r.answer, 1);
        // This has to stop the test on a mismatch, since the checks below index the triangles by
        // the count.
        ASSERT_EQ(r.count, n - 2);
        ExpectWinding(points, n, r);
        // The reference area is measured on the flat, unmapped polygon; it is signed by direction,
        // hence the absolute value.
        const double area = std::fabs(ShoelaceArea(RegularPolygon(n, 2.0f), 0, size_t(n)));
        EXPECT_NEAR(TrianglesArea(points, r.triangles.data(), r.count), area, 1e-4 * area);
      }
    }
  }
}

TEST(TriangulatorTest, OutlineEntryTakesAllPointsAsOneContour) {
  const std::vector<Vector> points = RegularPolygon(7, 1.0f);
  int32_t* triangles = nullptr;
  int32_t count = 0;
  // This entry takes the count before the points and gives back the count before the array, unlike
  // TriangulateWithHoles. Seven points make 7 - 2 = 5 triangles.
  ASSERT_EQ(TriangulateOutline(7, points.data(), &count, &triangles), 1);
  EXPECT_EQ(count, 5);
  ASSERT_NE(triangles, nullptr);
  MemFree(triangles);
}

TEST(TriangulatorTest, SquareWithSquareHoleLeavesTheHoleOpen) {
  // The hole runs against the outline, as callers give it.
  const std::vector<Vector> points = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},
                                      {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
  const Result r = Triangulate(points, {4, 4});
  ASSERT_EQ(r.answer, 1);
  // Eight points in two contours: 8 + 2 * 2 - 4 = 8 triangles.
  ASSERT_EQ(r.count, 8);
  ExpectWinding(points, 4, r);
  EXPECT_NEAR(TrianglesArea(points, r.triangles.data(), r.count), 16.0 - 4.0, 1e-4);
  // No triangle lies in the hole.
  for (int32_t t = 0; t < r.count; ++t) {
    const Vector& a = points[r.triangles[3 * t]];
    const Vector& b = points[r.triangles[3 * t + 1]];
    const Vector& c = points[r.triangles[3 * t + 2]];
    const float cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
    // A triangle's centroid lies inside it, so one that sits within the hole is caught here even
    // if the total area happened to fit.
    EXPECT_FALSE(cx > 1 && cx < 3 && cy > 1 && cy < 3) << "triangle " << t << " fills the hole";
  }
}

TEST(TriangulatorTest, NonConvexOutlinesAreFilledExactly) {
  struct Case {
    const char* name;
    std::vector<Vector> points;
  };
  const Case cases[] = {
      {"comb", {{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {4, 3, 0}, {4, 1, 0}, {3, 1, 0}, {3, 3, 0},
                {2, 3, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}},
      {"arrow", {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {2, 4, 0}}},
      {"letter L", {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}},
      {"zigzag", {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}},
  };
  for (const Case& c : cases) {
    // Both directions must give the same count and area, with the triangles turning the way the
    // outline does.
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (reversed ? " reversed" : ""));
      std::vector<Vector> points = c.points;
      if (reversed) std::reverse(points.begin(), points.end());
      const int32_t n = int32_t(points.size());
      const Result r = Triangulate(points, {n});
      ASSERT_EQ(r.answer, 1);
      EXPECT_EQ(r.count, n - 2);
      ExpectWinding(points, n, r);
      EXPECT_NEAR(TrianglesArea(points, r.triangles.data(), r.count), std::fabs(ShoelaceArea(points, 0, n)), 1e-4);
    }
  }
}

TEST(TriangulatorTest, TooFewOrCollinearPointsSucceedWithoutProperTriangles) {
  const Result two = Triangulate({{0, 0, 0}, {1, 1, 0}}, {2});
  // Too few points are not an error: the answer is 1, with a null array and a count of 0.
  EXPECT_EQ(two.answer, 1);
  EXPECT_TRUE(two.nullArray);
  EXPECT_EQ(two.count, 0);

  const Result none = Triangulate({}, {});
  EXPECT_EQ(none.answer, 1);
  EXPECT_EQ(none.count, 0);

  std::vector<Vector> line;
  // All six points lie on y = 2x. Up to 6 - 2 = 4 flat triangles may come back, as long as they
  // cover no area.
  for (int i = 0; i < 6; ++i) line.emplace_back(float(i), 2.0f * i, 0.0f);
  const Result r = Triangulate(line, {6});
  EXPECT_EQ(r.answer, 1);
  EXPECT_LE(r.count, 4);
  EXPECT_NEAR(TrianglesArea(line, r.triangles.data(), r.count), 0.0, 1e-6);
}

TEST(TriangulatorTest, CountsThatLieAreRefusedOrShortContoursLeftOut) {
  const std::vector<Vector> square = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  std::vector<Vector> withPair = square;
  withPair.emplace_back(1, 1, 0);
  withPair.emplace_back(2, 2, 0);
  struct Case {
    const char* name;
    std::vector<Vector> points;
    std::vector<int32_t> counts;
    int32_t answer;
    int32_t triangles;
  };
  // The counts must add up to the number of points, and 6 and -2 do add up to 4, so that case is
  // refused for its sign alone. A contour of fewer than three points is dropped when it is a hole;
  // as the outline it leaves nothing to fill, which still counts as success.
  const Case cases[] = {
      {"sum too large", square, {4, 4}, 0, 0},
      {"sum too small", square, {3}, 0, 0},
      {"negative count", square, {6, -2}, 0, 0},
      {"no contours", square, {}, 0, 0},
      {"hole of two points is left out", withPair, {4, 2}, 1, 2},
      {"empty and one-point contours are left out", square, {4, 0}, 1, 2},
      {"outline of two points", withPair, {2, 4}, 1, 0},
      {"outline of zero points", square, {0, 4}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Triangulate(c.points, c.counts);
    EXPECT_EQ(r.answer, c.answer);
    EXPECT_EQ(r.count, c.triangles);
    EXPECT_EQ(r.nullArray, c.triangles == 0);
    // The square owns indices 0 to 3; the dropped pair owns 4 and 5 and must not turn up in a
    // triangle.
    for (int32_t index : r.triangles) EXPECT_LT(index, 4);
  }
}

TEST(TriangulatorTest, HoleIndicesAfterALeftOutContourPointIntoTheCallersArray) {
  std::vector<Vector> points = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {9, 9, 0},
                                {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
  const Result r = Triangulate(points, {4, 1, 4});
  ASSERT_EQ(r.answer, 1);
  ASSERT_EQ(r.count, 8);
  // The dropped contour is point 4 and the hole is points 5 to 8. If the hole were numbered as
  // though point 4 were gone, its first index would be 4.
  for (int32_t index : r.triangles) EXPECT_NE(index, 4);
  EXPECT_NEAR(TrianglesArea(points, r.triangles.data(), r.count), 12.0, 1e-4);
}

TEST(TriangulatorTest, BadCoordinatesAndOverlapsNeverWritePastTheTriangles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<Vector> scribble;
  for (int i = 0; i < 10000; ++i) scribble.emplace_back(unit(random), unit(random), 0.0f);
  std::vector<Vector> duplicates;
  // The remainders by 3 and 2 repeat after six steps, so the twelve points fall on six places,
  // each used twice.
  for (int i = 0; i < 12; ++i) duplicates.emplace_back(float(i % 3), float(i % 2), 0.0f);
  struct Case {
    const char* name;
    std::vector<Vector> points;
    std::vector<int32_t> counts;
  };
  const Case cases[] = {
      {"NaN", {{0, 0, 0}, {nan, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {4}},
      {"infinite", {{0, 0, 0}, {inf, 1, 0}, {1, -inf, 0}, {1, 0, 0}, {0, 2, 0}}, {5}},
      {"all NaN", {{nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}}, {3}},
      {"duplicate points", duplicates, {12}},
      {"self-overlapping 10,000 points", scribble, {10000}},
      {"overlapping contours", scribble, {5000, 3000, 2000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Triangulate(c.points, c.counts);
    EXPECT_EQ(r.answer, 1);
    // The bound is the count a proper polygon of that size would have: 10,000 points in three
    // contours allow 10,000 + 6 - 4 = 10,002 triangles. Tangled input may give fewer but not more.
    EXPECT_LE(r.count, int32_t(c.points.size() + 2 * c.counts.size()) - 4);
    for (int32_t index : r.triangles) {
      EXPECT_GE(index, 0);
      EXPECT_LT(index, int32_t(c.points.size()));
    }
  }
}

TEST(TriangulatorTest, DiagnosticsReportAMissingTriangleCount) {
  TraceCapture trace;
  // A figure eight: its crossing leaves pieces that cannot add up.
  const Result r = Triangulate({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, {4});
  EXPECT_EQ(r.answer, 1);
  EXPECT_LE(r.count, 2);
  // Four points should give two triangles. The test leaves open whether both are found, but the
  // trace must report a shortage exactly when there is one.
  EXPECT_EQ(r.count < 2, trace.Saw("TRIANG-ERROR 5"));
}

// A pane that records what the triangulator draws, by colour.
class RecordingView : public TriangulatorDebugView {
 public:
  // One drawn line or point, with the colour that was set last before it.
  struct Call {
    Vector color;
    bool line;
  };
  void SetColor(float r, float g, float b) override { color_ = Vector(r, g, b); }
  void DrawLine(const Vector&, const Vector&) override { calls.push_back({color_, true}); }
  void DrawPoint(const Vector&) override { calls.push_back({color_, false}); }
  void Finish() override { ++finished; }
  int Count(float r, float g, float b, bool line) const {
    int n = 0;
    // The colours are compared exactly, which works because the same float literals are stored and
    // looked up without any arithmetic between.
    for (const Call& c : calls) n += c.color.x == r && c.color.y == g && c.color.z == b && c.line == line;
    return n;
  }
  std::vector<Call> calls;
  int finished = 0;

 private:
  Vector color_;
};

// The hook is a plain function pointer, so its lambda cannot capture the fixture and reaches the
// view through this variable.
RecordingView* recordingView = nullptr;

class TriangulatorDebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitThreads();
    recordingView = &view;
    SetTriangulatorPaneHook([]() -> TriangulatorDebugView* { return recordingView; });
  }
  void TearDown() override {
    // The hook goes first, so nothing can ask for the view once the pointer is cleared and the
    // fixture is destroyed.
    SetTriangulatorPaneHook(nullptr);
    DebugFlags.store(0);
    recordingView = nullptr;
  }
  // The letter L has one reflex turning point in the plane's frame at most; the
  // comb several, so diagonals are drawn.
  std::vector<Vector> comb = {{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {4, 3, 0}, {4, 1, 0}, {3, 1, 0},
                              {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
  RecordingView view;
};

TEST_F(TriangulatorDebugTest, DrawsOnlyWithTheBitSetOnTheGuiThread) {
  // Bits 1 and 2 are set but not 4, so other debug flags must not switch this drawing on.
  DebugFlags.store(0x3);
  Triangulate(comb, {12});
  EXPECT_TRUE(view.calls.empty());

  DebugFlags.store(0x4);
  // The bit is right this time and the thread is wrong. Joining before the check also keeps the
  // view from being read while the worker might write it.
  std::thread worker([this] { Triangulate(comb, {12}); });
  worker.join();
  EXPECT_TRUE(view.calls.empty());

  const Result r = Triangulate(comb, {12});
  // The two calls before drew nothing, so these numbers belong to the last one alone. The comb has
  // 12 edges, and each triangle adds three lines and one centroid point.
  EXPECT_EQ(view.Count(0.5f, 0, 0, true), 12);  // contour edges
  EXPECT_GT(view.Count(0, 1, 0, false), 0);     // split and merge points
  EXPECT_GT(view.Count(0, 0, 1, true), 0);      // diagonals
  EXPECT_EQ(view.Count(0.1f, 0.5f, 0.1f, true), 3 * r.count);
  EXPECT_EQ(view.Count(0.1f, 0.5f, 0.1f, false), r.count);  // centroids
  EXPECT_EQ(view.finished, 1);
}

TEST_F(TriangulatorDebugTest, NothingIsDrawnWithoutAPane) {
  DebugFlags.store(0x4);
  SetTriangulatorPaneHook([]() -> TriangulatorDebugView* { return nullptr; });
  const Result r = Triangulate(comb, {12});
  // Without a pane the result is still the full 12 - 2 = 10 triangles.
  EXPECT_EQ(r.count, 10);
  EXPECT_TRUE(view.calls.empty());
}

}  // namespace triangulator_test
}  // namespace
}  // namespace vorlan
