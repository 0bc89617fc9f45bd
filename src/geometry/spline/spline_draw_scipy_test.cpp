// The drawn curve of a Hermite spline against scipy's cubic Hermite spline: the
// samples are the world points the pane was handed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <random>
#include <sstream>

#include "geometry/polygon/polygon_test_support.h"
#include "geometry/spline/spline_test_support.h"
#include "python_script.h"
#include "scene/documents/document.h"
#include "scene/tags/tangent_tag.h"

namespace vorlan {
namespace {
namespace spline_draw_scipy_test {

// Reads one line of JSON and prints one point per parameter. The knots are 0, 1, 2 and so on, so
// the derivatives are per segment; nine digits are enough to carry a float through text unchanged.
constexpr const char* kScript = R"(
import json, sys
try:
    import numpy as np
    from scipy.interpolate import CubicHermiteSpline
except ImportError:
    sys.exit(3)
case = json.loads(sys.stdin.readline())
y = np.array(case["points"], dtype=float)
f = CubicHermiteSpline(np.arange(len(y), dtype=float), y, np.array(case["dydx"], dtype=float))
for v in f(np.array(case["s"])):
    print("%.9g %.9g %.9g" % tuple(v))
)";

TEST(SplineDrawScipyTest, DrawnHermiteSamplesMatchScipy) {
  constexpr int32_t n = 6;
  // The fixed seed gives the same points at each run.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
  std::vector<Vector> points;
  for (int32_t i = 0; i < n; ++i) points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
  testing::RegisterPolygonTestTypes();
  Document document;
  // The spline has to be in a document, since Draw answers 0 for points without one.
  SplineObject* spline = testing::MakeSpline(points, SPL_HERMITE).release();
  document.InsertObject(spline, nullptr, nullptr, 0);
  testing::RecordingPane pane;
  ASSERT_EQ(spline->Draw(&pane, nullptr, nullptr, Matrix(), nullptr, nullptr), 1);
  // Six points give 120 samples, joined by 119 lines.
  ASSERT_EQ(pane.lines.size(), size_t(20 * n - 1));

  // The samples at the parameters the drawing accumulates.
  std::vector<Vector> drawn = {pane.pointsDrawn[0]};
  // Each line starts where the one before ended, so the first dot and the line ends restore the
  // whole sample sequence.
  for (const auto& line : pane.lines) drawn.push_back(line.second);
  const auto* tangents = static_cast<const Tangent*>(spline->GetTag(TAG_TANGENT)->GetData());
  std::vector<Vector> derivatives;
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(tangents[i].left.x, -tangents[i].right.x);
    // The factor 4 turns a right handle into the derivative by segment parameter that the script
    // takes.
    derivatives.emplace_back(4 * tangents[i].right.x, 4 * tangents[i].right.y, 4 * tangents[i].right.z);
  }
  std::ostringstream input;
  input << std::setprecision(9) << "{\"points\":" << testing::JsonVectorList(points) << ",\"dydx\":" << testing::JsonVectorList(derivatives) << ",\"s\":[";
  const float step = 1.0f / float(20 * n - 1);
  float t = 0.0f;
  // Repeats the float additions of BuildPolyline, so both sides share the same rounding. The sum
  // may pass 1 slightly and is held there; the factor n - 1 maps it to the knots, so t = 0.5
  // becomes 2.5.
  for (int32_t k = 0; k < 20 * n; ++k, t += step) input << (k ? "," : "") << std::min(t, 1.0f) * (n - 1);
  input << "]}\n";

  const test::PythonResult result = test::RunPythonScript(kScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream values(result.output);
  for (size_t k = 0; k < drawn.size(); ++k) {
    float x, y, z;
    // Output that ends early or is no number stops the test at the sample concerned.
    ASSERT_TRUE(values >> x >> y >> z) << k;
    EXPECT_NEAR(drawn[k].x, x, 1e-4f) << k;
    EXPECT_NEAR(drawn[k].y, y, 1e-4f) << k;
    EXPECT_NEAR(drawn[k].z, z, 1e-4f) << k;
  }
}

}  // namespace spline_draw_scipy_test
}  // namespace
}  // namespace vorlan
