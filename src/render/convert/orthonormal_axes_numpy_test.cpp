// Light axes made orthonormal, checked by numpy on random frames: unit axes at
// right angles, the third parallel to the given one, and the same axes numpy
// builds from the cross products.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "python_script.h"
#include "render/convert/render_light.h"

namespace vorlan {
namespace {
namespace orthonormal_axes_numpy_test {

// Checks OrthonormalizeAxes against the same construction done in numpy. Each random frame becomes
// one line of 18 numbers, the nine given components followed by the nine results, and a single
// script run handles all the lines. The script answers with three errors per line, which are read
// back in the same order and held below fixed limits.
constexpr int32_t kCases = 1000;

// Rows are axes, so the product with the transpose should be the identity. Exit code 3 reports
// that numpy is missing.
constexpr const char* kScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)

def unit(v):
    return v / np.linalg.norm(v)

for line in sys.stdin:
    n = np.array([float(x) for x in line.split()])
    given, ours = n[:9].reshape(3, 3), n[9:].reshape(3, 3)
    ortho = np.abs(ours @ ours.T - np.eye(3)).max()
    z = unit(given[2])
    parallel = 1.0 - float(np.dot(ours[2], z))
    y = unit(np.cross(z, given[0]))
    x = np.cross(y, z)
    built = np.abs(ours - np.array([x, y, z])).max()
    print("%.3g %.3g %.3g" % (ortho, parallel, built))
)";

TEST(OrthonormalizeAxesNumpyTest, RandomFramesBecomeOrthonormal) {
  // The fixed seed gives the same engine sequence on each run.
  std::mt19937 random(111);
  std::uniform_real_distribution<float> component(-50.0f, 50.0f);
  std::ostringstream input;
  // Nine significant digits are enough to carry a float through text unchanged.
  input.precision(9);
  for (int32_t c = 0; c < kCases; ++c) {
    Matrix m;
    for (Vector* axis : {&m.v1, &m.v2, &m.v3}) *axis = Vector(component(random), component(random), component(random));
    // Copied first, because the axes are rewritten in place.
    const Matrix given = m;
    OrthonormalizeAxes(&m);
    for (const Matrix* x : {static_cast<const Matrix*>(&given), static_cast<const Matrix*>(&m)}) {
      for (const Vector& v : {x->v1, x->v2, x->v3}) input << v.x << ' ' << v.y << ' ' << v.z << ' ';
    }
    input << '\n';
  }
  const test::PythonResult result = test::RunPythonScript(kScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  for (int32_t c = 0; c < kCases; ++c) {
    double ortho = 1, parallel = 1, built = 1;
    ASSERT_TRUE(lines >> ortho >> parallel >> built) << "case " << c;
    EXPECT_LT(ortho, 1e-6) << "case " << c;
    EXPECT_LT(parallel, 1e-6) << "case " << c;
    EXPECT_LT(built, 1e-5) << "case " << c;
  }
}

}  // namespace orthonormal_axes_numpy_test
}  // namespace
}  // namespace vorlan
