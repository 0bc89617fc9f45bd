// The interpolated curve types against scipy's own splines, sampled at the same
// parameters (t x segments on scipy's unit-spaced knots).
#include <gtest/gtest.h>

#include <iomanip>
#include <random>
#include <sstream>

#include "geometry/spline/spline_test_support.h"
#include "python_script.h"
#include "scene/tags/tangent_tag.h"

namespace vorlan {
namespace {
namespace spline_scipy_test {

using testing::MakeSpline;

// Reads one JSON case per line and prints one line per case: x, y and z for each parameter in
// turn. A kind other than the first three is taken as Akima. Nine significant digits are enough to
// carry a float through text unchanged.
constexpr const char* kScript = R"(
import json, sys
try:
    import numpy as np
    from scipy.interpolate import Akima1DInterpolator, CubicHermiteSpline, CubicSpline
except ImportError:
    sys.exit(3)
for line in sys.stdin:
    case = json.loads(line)
    y = np.array(case["points"], dtype=float)
    x = np.arange(len(y), dtype=float)
    kind = case["kind"]
    if kind == "natural":
        f = CubicSpline(x, y, bc_type="natural")
    elif kind == "periodic":
        f = CubicSpline(x, y, bc_type="periodic")
    elif kind == "hermite":
        f = CubicHermiteSpline(x, y, np.array(case["dydx"], dtype=float))
    else:
        f = Akima1DInterpolator(x, y)
    print(" ".join("%.9g" % v for v in f(np.array(case["s"])).ravel()))
)";

// Pairs the script's name for a curve with the spline type and closed flag that must give the same
// curve.
struct Case {
  const char* kind;
  int32_t type;
  int32_t closed;
};

// All cases go to Python in one run, and the splines are kept so each can be evaluated against its
// own line of the answer.
TEST(SplineScipyTest, InterpolatedTypesMatchScipy) {
  const Case cases[] = {{"natural", SPL_CUBIC, 0},
                        {"periodic", SPL_CUBIC, 1},
                        {"hermite", SPL_HERMITE, 0},
                        {"akima", SPL_AKIMA, 0}};
  // A fixed seed gives the same points on each run, so a failure can be repeated.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
  std::vector<Vector> points;
  for (int32_t i = 0; i < 7; ++i) points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
  const std::vector<float> ts = {0.0f, 0.05f, 0.2f, 0.37f, 0.5f, 0.61f, 0.83f, 0.97f};

  std::ostringstream input;
  input << std::setprecision(9);
  std::vector<testing::SplinePtr> splines;
  for (const Case& c : cases) {
    splines.push_back(MakeSpline(points, c.type, c.closed));
    // A closed spline has one more segment, from the last point back to the first. A parameter of
    // 0.5 thus becomes knot 3 on an open curve, but 3.5, the middle of a segment, on a closed one.
    const int32_t segments = c.closed ? 7 : 6;
    std::vector<Vector> knots = points;
    // Scipy's periodic spline demands equal first and last values, so the first point is repeated
    // as the eighth knot.
    if (c.closed) knots.push_back(points[0]);
    input << "{\"kind\":\"" << c.kind << "\",\"points\":" << testing::JsonVectorList(knots) << ",\"s\":[";
    for (size_t i = 0; i < ts.size(); ++i) input << (i ? "," : "") << ts[i] * segments;
    input << "]";
    if (c.type == SPL_HERMITE) {
      // The stored tangents are a quarter of the derivative (defaults: vl = -vr).
      const auto* tangents = static_cast<const Tangent*>(splines.back()->GetTag(TAG_TANGENT)->GetData());
      std::vector<Vector> derivatives;
      for (int32_t i = 0; i < 7; ++i) {
        derivatives.emplace_back(4 * tangents[i].right.x, 4 * tangents[i].right.y, 4 * tangents[i].right.z);
      }
      input << ",\"dydx\":" << testing::JsonVectorList(derivatives);
    }
    input << "}\n";
  }
  const test::PythonResult result = test::RunPythonScript(kScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  // The answer lines come in the order the cases were written, so index k names the case, its
  // spline and its line alike.
  for (size_t k = 0; k < splines.size(); ++k) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << cases[k].kind;
    std::istringstream values(line);
    for (float t : ts) {
      float x, y, z;
      values >> x >> y >> z;
      const Vector p = GetSplinePos(splines[k].get(), t);
      EXPECT_NEAR(p.x, x, 2e-4f) << cases[k].kind << " t " << t;
      EXPECT_NEAR(p.y, y, 2e-4f) << cases[k].kind << " t " << t;
      EXPECT_NEAR(p.z, z, 2e-4f) << cases[k].kind << " t " << t;
    }
  }
}

}  // namespace spline_scipy_test
}  // namespace
}  // namespace vorlan
