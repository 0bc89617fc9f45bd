// FollowTangent against a numpy model written from the description alone: the
// other tangent turns by Rodrigues' rotation about the normal of the old and the
// new dragged direction and scales by the length ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>
#include <vector>

#include "geometry/spline/tangent_follow.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace tangent_follow_numpy_test {

// Each input line holds 18 numbers: dragged, other, the offset and three axes. The transposed
// reshape makes the axes columns, so new is offset + x*v1 + y*v2 + z*v3. Six numbers come back per
// line, the moved tangent and then the other one; exit code 3 means numpy could not be imported.
constexpr const char* kScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)
for line in sys.stdin:
    v = np.array([float(t) for t in line.split()])
    dragged, other = v[0:3], v[3:6]
    offset, axes = v[6:9], v[9:18].reshape(3, 3).T
    new = offset + axes @ dragged
    old_len, new_len = np.linalg.norm(dragged), np.linalg.norm(new)
    o = dragged / old_len if old_len > 0 else np.zeros(3)
    n = new / new_len if new_len > 0 else np.zeros(3)
    c = np.cross(o, n)
    s = np.linalg.norm(c)
    if s == 0:
        out = other * (new_len / old_len) if old_len > 0 else -new
    elif np.linalg.norm(other) == 0:
        out = other
    else:
        k = c / s
        theta = np.arctan2(s, np.dot(o, n))
        turned = other * np.cos(theta) + np.cross(k, other) * np.sin(theta) + k * np.dot(k, other) * (1 - np.cos(theta))
        out = turned * (new_len / old_len)
    print(" ".join("%.9g" % x for x in np.concatenate([new, out])))
)";

struct Case {
  Vector dragged, other;
  Matrix m;
};

TEST(TangentFollowNumpyTest, AgreesWithRodriguesRotation) {
  std::mt19937 random(83);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  // Both sides receive the same numbers, so the unspecified order in which the three arguments
  // draw them does not matter.
  auto vector = [&] { return Vector(unit(random), unit(random), unit(random)); };
  std::vector<Case> cases;
  for (int32_t i = 0; i < 1000; ++i) {
    cases.push_back({vector(), vector(), Matrix(vector(), vector(), vector(), vector())});
  }
  // Parallel, from zero, and a zero other tangent.
  Matrix stretch;
  stretch.v1 = Vector(2, 0, 0);
  // The length doubles without a turn, so (-0.5, 0.25, 0) should become (-1, 0.5, 0).
  cases.push_back({{1, 0, 0}, {-0.5f, 0.25f, 0}, stretch});
  // From zero there is no ratio; the moved tangent, here just the matrix offset, is expected back
  // negated.
  cases.push_back(
      {{0, 0, 0}, {-0.5f, 0, 0}, Matrix(Vector(0, 1, 0), vector(), vector(), vector())});
  cases.push_back({{1, 0, 0}, {0, 0, 0}, Matrix(Vector(0, 1, 0), vector(), vector(), vector())});

  std::ostringstream input;
  // Nine significant digits bring a float back unchanged through text.
  input << std::setprecision(9);
  for (const Case& c : cases) {
    // This order must match the slices the script takes.
    for (const Vector* v : {&c.dragged, &c.other, &c.m.offset, &c.m.v1, &c.m.v2, &c.m.v3}) {
      input << v->x << ' ' << v->y << ' ' << v->z << ' ';
    }
    input << '\n';
  }
  const test::PythonResult reference = test::RunPythonScript(kScript, input.str());
  ASSERT_TRUE(reference.ran) << reference.problem;
  std::istringstream expected(reference.output);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // other starts as the input because FollowTangent can leave its output unwritten when that
    // tangent is zero.
    Vector dragged, other = c.other;
    FollowTangent(c.dragged, c.other, &dragged, &other, c.m);
    for (const Vector& got : {dragged, other}) {
      for (float value : {got.x, got.y, got.z}) {
        double want = 0;
        ASSERT_TRUE(expected >> want) << "case " << i;
        // The tolerance is absolute up to 1 and relative above: a wanted 3 allows 3e-5.
        EXPECT_NEAR(value, want, 1e-5 * std::fmax(1.0, std::fabs(want))) << "case " << i;
      }
    }
  }
}

}  // namespace tangent_follow_numpy_test
}  // namespace
}  // namespace vorlan
