// The perspective projection of camera points against numpy's pinhole formula:
// x / q sx + cx and y / q sy + cy with q = z + 0.05 in front of the camera
// plane and 0.05 on or behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "python_script.h"
#include "render/camera/central_projection.h"

namespace vorlan {
namespace {
namespace pinhole_numpy_test {

constexpr const char* kScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)

lines = sys.stdin.read().split("\n")
sx, sy, cx, cy = (float(v) for v in lines[0].split())
p = np.array([[float(v) for v in line.split()] for line in lines[1:] if line.strip()])
q = np.where(p[:, 2] > 0, p[:, 2] + 0.05, 0.05)
for x, y in zip(p[:, 0] / q * sx + cx, p[:, 1] / q * sy + cy):
    print("%.17g %.17g" % (x, y))
)";

TEST(PinholeNumpyTest, CameraToScreenAgreesWithNumpy) {
  ProjectionSetup setup;
  setup.focal = 36.0f;
  setup.width = 1280;
  setup.height = 720;
  setup.pixelAspect = 1.1f;
  setup.offsetX = 0.3f;
  setup.offsetY = -0.2f;
  setup.oversampling = 2;
  PerspectiveProjection p;
  p.Setup(setup);

  std::mt19937 random(1000);
  std::uniform_real_distribution<float> across(-200.0f, 200.0f), depth(-20.0f, 400.0f);
  std::ostringstream input;
  input.precision(17);
  input << p.sx << " " << p.sy << " " << p.cx << " " << p.cy << "\n";
  std::vector<Vector> ours;
  for (int32_t i = 0; i < 1000; ++i) {
    // One draw a statement: compilers evaluate arguments in different orders.
    const float x = across(random);
    const float y = across(random);
    const float z = depth(random);
    const Vector c(x, y, z);
    input << c.x << " " << c.y << " " << c.z << "\n";
    Vector s;
    ours.push_back(p.CameraToScreen(s, c.x, c.y, c.z));
  }
  const test::PythonResult result = test::RunPythonScript(kScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream output(result.output);
  // Relative to the larger of the two terms: where the centre cancels the
  // projected offset, the float sum keeps only the terms' precision.
  auto tolerance = [](double result, double centre) {
    return 1e-5 * std::max({1.0, std::fabs(result), std::fabs(centre)});
  };
  for (const Vector& s : ours) {
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(output >> x >> y);
    EXPECT_NEAR(s.x, x, tolerance(x, p.cx));
    EXPECT_NEAR(s.y, y, tolerance(y, p.cy));
  }
}

}  // namespace pinhole_numpy_test
}  // namespace
}  // namespace vorlan
