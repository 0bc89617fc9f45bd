// The sampled plane curves against numpy's evaluation of their textbook
// formulas at the same equal parameter steps, including the point counts.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "geometry/primitives/math_curves.h"
#include "geometry/primitives/primitive_test_support.h"
#include "geometry/spline/spline_test_support.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace math_curves_numpy_test {

// Standard input holds one block per case: a head line of a marker, the kind, five values and the
// point count n, then n lines of x and y. Each block is answered with one line, the kind with
// "error" and the largest deviation, or with "count" and both counts when they differ. A cycloid
// from -1 to 9.5 must have int(10.5 * 10) = 105 points. The lemniscate has a fixed 15 + 15 + 14 +
// 14 = 58, its second lobe leaving out the crossing at both ends. Deviations are absolute for
// coordinates below 1 and relative above.
constexpr const char* kScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)

lines = [l for l in sys.stdin.read().split("\n") if l.strip()]
i = 0
while i < len(lines):
    head = lines[i].split()
    kind, v, n = head[1], [float(x) for x in head[2:7]], int(head[7])
    ours = np.array([[float(x) for x in l.split()] for l in lines[i + 1:i + 1 + n]]).reshape(-1, 2)
    i += 1 + n
    if kind in ("cissoid", "strophoid"):
        lo, hi, a = v[0], v[1], v[2]
        count = int((hi - lo) * 5)
    elif kind == "cycloid":
        R, a, lo, hi = v[0], v[1], v[2], v[3]
        count = int((hi - lo) * 10)
    elif kind in ("epicycloid", "hypocycloid"):
        R, r, a, lo, hi = v
        count = int((hi - lo) * 10)
    elif kind == "logarithmic":
        a, k, lo, hi = v[0], v[1], v[2], v[3]
        count = int((hi - lo) * 10)
    elif kind == "lemniscate":
        a, lo, hi, count = v[0], 0.0, 1.0, 58
    else:
        a, lo, hi = v[0], v[1], v[2]
        count = int((hi - lo) * 10)
    t = np.linspace(lo, hi, count)
    if kind == "lemniscate":
        phi = np.arange(15) / 30 * np.pi / 2 - np.pi / 4
        rho = a * np.sqrt(2 * np.maximum(0, np.cos(2 * phi)))
        c, s = rho * np.cos(phi), rho * np.sin(phi)
        x = np.concatenate([c, c[::-1], -c[1:], -c[:0:-1]])
        y = np.concatenate([s, -s[::-1], s[1:], -s[:0:-1]])
    elif kind == "cissoid":
        x, y = a * t**3 / (t**2 + 1), a * t**2 / (t**2 + 1)
    elif kind == "strophoid":
        x, y = a * t * (t**2 - 1) / (t**2 + 1), a * (t**2 - 1) / (t**2 + 1)
    elif kind == "cycloid":
        x, y = R * t - a * np.sin(t), R - a * np.cos(t)
    elif kind == "epicycloid":
        m = (R + r) / r
        x, y = (R + r) * np.cos(t) - a * np.cos(m * t), (R + r) * np.sin(t) - a * np.sin(m * t)
    elif kind == "hypocycloid":
        m = (R - r) / r
        x, y = (R - r) * np.cos(t) + a * np.cos(m * t), (R - r) * np.sin(t) - a * np.sin(m * t)
    elif kind == "logarithmic":
        rho = a * np.exp(k * t)
        x, y = rho * np.cos(t), rho * np.sin(t)
    elif kind == "hyperbolic":
        with np.errstate(divide="ignore", invalid="ignore"):
            x = np.where(t == 0, 0.0, a * np.cos(t) / t)
            y = np.where(t == 0, 0.0, a * np.sin(t) / t)
    else:
        x, y = a * t * np.cos(t), a * t * np.sin(t)
    if len(ours) != count:
        print(kind, "count", len(ours), count)
        continue
    want = np.stack([x, y], axis=1)
    scale = np.maximum(1.0, np.abs(want))
    print(kind, "error", float(np.max(np.abs(ours - want) / scale)))
)";

class MathCurveNumpyTest : public testing::CreateCommandTest {
 protected:
  // The curve commands create spline objects, so the spline types are registered on top of what
  // the base fixture sets up.
  void SetUp() override {
    CreateCommandTest::SetUp();
    testing::RegisterSplineTestTypes();
  }
};

// All curves are created first and written into one input, so Python starts once. The answers are
// then read in the order of the same table, which is what ties an output line to its case.
TEST_F(MathCurveNumpyTest, SampledPointsAgreeWithNumpy) {
  const struct {
    MathCurveKind kind;
    const char* name;
    // The order of the values depends on the kind and must match the script's unpacking: lo, hi, a
    // for the cissoid, but R, a, lo, hi for the cycloid.
    float values[kCurveMaxValues];  // all zeros: the defaults
  } cases[] = {
      {CURVE_CISSOID, "cissoid", {}},
      {CURVE_CISSOID, "cissoid", {-3.3f, 1.7f, -40, 0, 0}},
      {CURVE_STROPHOID, "strophoid", {}},
      {CURVE_LEMNISCATE, "lemniscate", {}},
      {CURVE_LEMNISCATE, "lemniscate", {37.5f, 0, 0, 0, 0}},
      {CURVE_CYCLOID, "cycloid", {}},
      {CURVE_CYCLOID, "cycloid", {30, 70, -1, 9.5f, 0}},
      {CURVE_EPICYCLOID, "epicycloid", {}},
      {CURVE_EPICYCLOID, "epicycloid", {120, 35, 10, 0.5f, 14}},
      {CURVE_HYPOCYCLOID, "hypocycloid", {}},
      {CURVE_HYPOCYCLOID, "hypocycloid", {90, 70, 200, -2, 3}},
      {CURVE_LOGARITHMIC_SPIRAL, "logarithmic", {}},
      {CURVE_LOGARITHMIC_SPIRAL, "logarithmic", {10, -0.3f, -5, 6, 0}},
      {CURVE_HYPERBOLIC_SPIRAL, "hyperbolic", {}},
      {CURVE_HYPERBOLIC_SPIRAL, "hyperbolic", {50, -2, 2, 0, 0}},
      {CURVE_ARCHIMEDES_SPIRAL, "archimedes", {}},
  };
  std::ostringstream input;
  // Nine significant digits identify a float exactly, so the script works with the same bounds and
  // coordinates as the command. The default six could shift a bound far enough to change a point
  // count.
  input.precision(9);
  for (const auto& c : cases) {
    // The records outlive a command, so each case begins with refilled ones and does not inherit
    // values written by an earlier case.
    FillCurveDefaults();
    CurveDefaults* record = GetCurveDefaults(c.kind);
    bool defaults = true;
    for (float v : c.values) defaults = defaults && v == 0;
    // A row with at least one nonzero value replaces all five, and its zeros then count as real
    // values. A row of zeros leaves the filled defaults alone.
    if (!defaults) std::copy(std::begin(c.values), std::end(c.values), record->values);
    ASSERT_EQ(CmdMathCurve(c.kind, &document, nullptr), 1) << c.name;
    const SceneObject* made = document.GetFirstObject();
    input << "C " << c.name;
    // The values come from the record and not from the row, because a row of zeros does not say
    // which defaults were used. Five are always written, since the script expects the point count
    // right after them.
    for (float v : record->values) input << " " << v;
    input << " " << made->GetPointCount() << "\n";
    for (int32_t i = 0; i < made->GetPointCount(); ++i) {
      input << made->GetPoints()[i].x << " " << made->GetPoints()[i].y << "\n";
    }
  }
  const test::PythonResult result = test::RunPythonScript(kScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream output(result.output);
  for (const auto& c : cases) {
    std::string name, what;
    double value = 0;
    // An "error" line has exactly the three fields read here. A "count" line has four, but the
    // check of the second field ends the test before the leftover could be taken for the next
    // case.
    ASSERT_TRUE(output >> name >> what >> value) << c.name;
    EXPECT_EQ(name, c.name);
    ASSERT_EQ(what, "error") << c.name << ": point count differs";
    // The bound follows the script's scale: a coordinate of 300 may be off by 0.006, one of 0.5 by
    // 0.00002.
    EXPECT_LT(value, 2e-5) << c.name;
  }
}

}  // namespace math_curves_numpy_test
}  // namespace
}  // namespace vorlan
