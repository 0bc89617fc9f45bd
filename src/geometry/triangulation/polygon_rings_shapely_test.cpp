// Convex outlines shrunk less than their shortest edge allows against GEOS's
// mitred inward buffer (python3-shapely), vertex for vertex.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>

#include "geometry/triangulation/ring_test_support.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace polygon_rings_shapely_test {

// Reads one JSON case per line and prints one line for it, "none" when nothing or several pieces
// remain, so answers stay in step with the cases. The last coordinate is dropped because a shapely
// ring repeats its first point at the end. Exit code 3 marks a missing shapely.
constexpr const char* kScript = R"(
import json, sys
try:
    from shapely.geometry import Polygon
except ImportError:
    sys.exit(3)
for line in sys.stdin:
    case = json.loads(line)
    shape = Polygon(case["points"]).buffer(-case["d"], join_style=2, mitre_limit=10.0)
    if shape.is_empty or shape.geom_type != "Polygon":
        print("none")
        continue
    print(" ".join("%.9g %.9g" % p for p in list(shape.exterior.coords)[:-1]))
)";

// Points on an ellipse, at least 0.3 radians apart, in either direction.
std::vector<Vector> RandomConvexOutline(std::mt19937& random) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Gives 3 to 12 corners.
  const int32_t n = 3 + int32_t(unit(random) * 10.0f);
  std::vector<float> angles;
  while (int32_t(angles.size()) < n) {
    const float a = unit(random) * 6.2831853f;
    bool apart = true;
    for (float b : angles) {
      // The gap is measured around the circle: 0.1 and 6.2 differ by 6.1 but are only about 0.18
      // apart across zero, so the second is refused.
      const float gap = std::fabs(a - b);
      apart = apart && std::min(gap, 6.2831853f - gap) >= 0.3f;
    }
    if (apart) angles.push_back(a);
  }
  // Corners taken in angular order around an ellipse form a convex outline; scaling and turning
  // keep it so.
  std::sort(angles.begin(), angles.end());
  const float rx = 10.0f + 30.0f * unit(random), ry = 10.0f + 30.0f * unit(random);
  const float turn = 3.0f * unit(random), cx = 20.0f * unit(random) - 10.0f,
              cy = 20.0f * unit(random) - 10.0f;
  std::vector<Vector> points;
  for (float a : angles) {
    const float x = rx * std::cos(a), y = ry * std::sin(a);
    points.emplace_back(cx + x * std::cos(turn) - y * std::sin(turn),
                        cy + x * std::sin(turn) + y * std::cos(turn), 0.0f);
  }
  if (unit(random) < 0.5f) std::reverse(points.begin(), points.end());
  return points;
}

// A distance at which no edge vanishes: each edge shortens by d (cot(a/2) +
// cot(b/2)) for the interior angles a and b at its ends.
float SafeDistance(const std::vector<Vector>& p) {
  // For a square of side 10 each half angle is 45 degrees with cotangent 1, so an edge vanishes at
  // 10 / (1 + 1) = 5 and the answer is 4. The acos gives angles up to 180 degrees only, so this
  // holds for convex outlines.
  const size_t n = p.size();
  std::vector<double> cotHalf(n);
  for (size_t i = 0; i < n; ++i) {
    const Vector& a = p[(i + n - 1) % n];
    const Vector& b = p[i];
    const Vector& c = p[(i + 1) % n];
    const double ux = a.x - b.x, uy = a.y - b.y, vx = c.x - b.x, vy = c.y - b.y;
    const double angle = std::acos((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy)));
    cotHalf[i] = 1.0 / std::tan(angle / 2.0);
  }
  double limit = 1e30;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    limit =
        std::min(limit, std::hypot(p[j].x - p[i].x, p[j].y - p[i].y) / (cotHalf[i] + cotHalf[j]));
  }
  // Staying at 0.8 of the limit keeps all corners, which the test needs to match them one to one.
  return float(0.8 * limit);
}

TEST(PolygonRingsShapelyTest, ConvexOutlinesMatchTheMitredInwardBuffer) {
  std::mt19937 random(39);
  std::vector<std::vector<Vector>> outlines;
  std::vector<float> distances;
  std::ostringstream input;
  // Nine significant digits carry a float through text unchanged, so both sides shrink the same
  // outline.
  input << std::setprecision(9);
  for (int32_t k = 0; k < 40; ++k) {
    outlines.push_back(RandomConvexOutline(random));
    distances.push_back(SafeDistance(outlines.back()));
    input << "{\"d\":" << distances.back() << ",\"points\":[";
    for (size_t i = 0; i < outlines.back().size(); ++i) {
      input << (i ? "," : "") << "[" << outlines.back()[i].x << "," << outlines.back()[i].y << "]";
    }
    input << "]}\n";
  }
  const test::PythonResult result = test::RunPythonScript(kScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  for (size_t k = 0; k < outlines.size(); ++k) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::vector<Vector> expected;
    std::istringstream values(line);
    // A "none" line yields no points, so the size check below fails and shows the line.
    for (float x, y; values >> x >> y;) expected.emplace_back(x, y, 0.0f);
    const testing::RingResult r = testing::ShrinkOutline(outlines[k], distances[k]);
    ASSERT_EQ(r.answer, 1);
    ASSERT_EQ(r.shrunk.size(), expected.size()) << "outline " << k << ": " << line;
    std::vector<bool> used(expected.size(), false);
    for (size_t i = 0; i < r.shrunk.size(); ++i) {
      // The two rings may start at different corners or run in opposite directions, so points are
      // paired by nearest distance. The used flags refuse a second match to the same corner, which
      // makes the pairing one to one.
      size_t nearest = 0;
      float best = INFINITY;
      for (size_t j = 0; j < expected.size(); ++j) {
        const float d = std::hypot(expected[j].x - r.shrunk[i].x, expected[j].y - r.shrunk[i].y);
        if (d < best) best = d, nearest = j;
      }
      EXPECT_LT(best, 1e-3f) << "outline " << k << " point " << i;
      EXPECT_FALSE(used[nearest]) << "outline " << k << " point " << i;
      used[nearest] = true;
      // No corner disappears at these distances, so shrunk point i must still name input corner i,
      // compared exactly because origins are copied and not computed.
      EXPECT_EQ(r.origins[i].x, outlines[k][i].x);
      EXPECT_EQ(r.origins[i].y, outlines[k][i].y);
    }
  }
}

}  // namespace polygon_rings_shapely_test
}  // namespace
}  // namespace vorlan
