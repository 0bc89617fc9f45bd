#include "platform/math/rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "python_script.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace rotation_test {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

TEST(Rotation, HpbIsHeadingTimesPitchTimesBank) {
  const float h = 0.7f, p = -0.4f, b = 1.9f;
  Matrix rh, rp, rb, hp, expected, got;
  MatrixMul(hp, MatrixRotY(rh, h), MatrixRotX(rp, p));
  MatrixMul(expected, hp, MatrixRotZ(rb, b));
  test::ExpectMatrixNear(HpbToMatrix(got, h, p, b), expected, 1e-6f);
}

TEST(Rotation, HeadingTurnsForwardTowardsMinusX) {
  Matrix m;
  HpbToMatrix(m, kPi / 2, 0, 0);
  test::ExpectVectorNear(m.v3, -1, 0, 0, 1e-6f);
  test::ExpectVectorNear(m.v1, 0, 0, 1, 1e-6f);
  // Positive pitch raises the forward axis.
  HpbToMatrix(m, 0, 0.5f, 0);
  EXPECT_GT(m.v3.y, 0.4f);
}

TEST(Rotation, VectorToHpbOfDirections) {
  struct Case {
    Vector dir, hpb;
  } cases[] = {
      {{0, 0, 1}, {0, 0, 0}},
      {{0, 1, 0}, {0, kPi / 2, 0}},
      {{0, -3, 0}, {0, -kPi / 2, 0}},
      {{0, 0, -1}, {kPi, 0, 0}},
      {{-1, 0, 0}, {kPi / 2, 0, 0}},
      {{1, 0, 0}, {kPi / 2 + kPi, 0, 0}},
      {{1, 0, 1}, {-kPi / 4, 0, 0}},
      {{0, 1, 1}, {0, kPi / 4, 0}},
  };
  for (const Case& c : cases) {
    Vector out;
    VectorToHpb(out, c.dir.x, c.dir.y, c.dir.z);
    test::ExpectVectorNear(out, c.hpb.x, c.hpb.y, c.hpb.z, 1e-6f);
  }
}

TEST(Rotation, AxesToHpbWrapsIntoWholeTurns) {
  Matrix m;
  Vector hpb;
  MatrixToHpb(hpb, m);
  test::ExpectVectorNear(hpb, 0, 0, 0, 1e-6f);
  HpbToMatrix(m, -0.5f, 0.2f, -0.3f);
  MatrixToHpb(hpb, m);
  test::ExpectVectorNear(hpb, kTwoPi - 0.5f, 0.2f, kTwoPi - 0.3f, 1e-5f);
}

// Angles back from a matrix rebuild the same matrix, also when the forward axis
// points straight up or down.
TEST(Rotation, MatrixToHpbRebuildsTheMatrix) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> angle(-7, 7);
  std::vector<Vector> triples = {{0, kPi / 2, 0.4f}, {1, -kPi / 2, 2.5f}, {0, kPi / 2, -1},
                                 {3, -kPi / 2, -2}};
  for (int i = 0; i < 300; ++i) triples.push_back(Vector(angle(rng), angle(rng), angle(rng)));
  for (const Vector& t : triples) {
    Matrix m, back;
    Vector hpb;
    HpbToMatrix(m, t.x, t.y, t.z);
    MatrixToHpb(hpb, m);
    EXPECT_GE(hpb.x, 0);
    EXPECT_LT(hpb.x, kTwoPi);
    EXPECT_GE(hpb.z, 0);
    EXPECT_LE(hpb.z, kTwoPi);
    HpbToMatrix(back, hpb.x, hpb.y, hpb.z);
    test::ExpectMatrixNear(back, m, 2e-3f);
  }
}

TEST(Rotation, DamagedAxesGiveFiniteAngles) {
  const float nan = NAN;
  const float axes[][9] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {nan, nan, nan, nan, nan, nan, nan, nan, nan},
      {1, 0, 0, 0, 1, 0, nan, 0, 1},
      {1, 0, 0, 0, 1, 0, 0, nan, 1},
      {nan, 0, 0, 0, 1, 0, 0, 0, 1},
      {0, 0, 0, 0, 1, 0, 0, 1, 0},
      {INFINITY, 0, 0, 0, 1, 0, 0, 0, INFINITY},
  };
  for (const auto& a : axes) {
    Vector hpb;
    AxesToHpb(hpb, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    EXPECT_TRUE(std::isfinite(hpb.x) && std::isfinite(hpb.y) && std::isfinite(hpb.z));
  }
  Vector hpb;
  VectorToHpb(hpb, nan, nan, nan);
  EXPECT_TRUE(std::isfinite(hpb.x) && std::isfinite(hpb.y) && std::isfinite(hpb.z));
  VectorToHpb(hpb, 0, 0, 0);
  test::ExpectVectorNear(hpb, 0, -kPi / 2, 0, 1e-6f);
}

TEST(Rotation, WrapAngleNearStaysWithinHalfATurn) {
  struct Case {
    float reference, angle, difference;
  } cases[] = {
      {0, 0.5f, 0.5f},   {0, kTwoPi + 0.5f, 0.5f}, {0, -kTwoPi - 0.5f, -0.5f},
      {10, 0, 2.5663706f}, {0, kPi, -kPi},          {1, 1 + 3 * kTwoPi, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(WrapAngleNear(c.reference, c.angle), c.difference, 2e-5f)
        << c.reference << " " << c.angle;
  }
}

TEST(Rotation, HpbNearestPicksTheEquivalentTripleThatMovesLess) {
  Vector out;
  HpbNearest(out, Vector(0, 0, 0), Vector(kPi, kPi, kPi));
  test::ExpectVectorNear(out, 0, 0, 0, 1e-5f);
  // Whole turns are removed.
  HpbNearest(out, Vector(0.1f, 0.2f, 0.3f), Vector(0.2f + kTwoPi, 0.1f - kTwoPi, 0.4f));
  test::ExpectVectorNear(out, 0.2f, 0.1f, 0.4f, 1e-5f);
  // Close to a large reference the result stays near it.
  HpbNearest(out, Vector(20, 0, 0), Vector(1, 0, 0));
  EXPECT_NEAR(out.x, 1 + 3 * kTwoPi, 1e-4f);
  // Both forms give the same rotation.
  Matrix a, b;
  HpbNearest(out, Vector(3, 3, 3), Vector(0.2f, 0.3f, 0.4f));
  HpbToMatrix(a, out.x, out.y, out.z);
  HpbToMatrix(b, 0.2f, 0.3f, 0.4f);
  test::ExpectMatrixNear(a, b, 1e-5f);
}

TEST(Rotation, AxisAngleTurnsLikeRotY) {
  Matrix m, y;
  AxisAngleToMatrix(m, 0, 2, 0, 0.8f);
  test::ExpectMatrixNear(m, MatrixRotY(y, 0.8f), 1e-6f);
  MatrixRotX(y, 0.8f);
  test::ExpectMatrixNear(AxisAngleToMatrix(m, 3, 0, 0, 0.8f), y, 1e-6f);
  MatrixRotZ(y, 0.8f);
  test::ExpectMatrixNear(AxisAngleToMatrix(m, 0, 0, 1, 0.8f), y, 1e-6f);
  test::ExpectMatrixNear(AxisAngleToMatrix(m, 0, 0, 0, 0.8f), Matrix(), 0);
  test::ExpectMatrixNear(AxisAngleToMatrix(m, NAN, 0, 1, 0.8f), Matrix(), 0);
}

// MatrixToAxisAngle answers the right-handed axis, so a matrix rebuilt with
// AxisAngleToMatrix needs the negated angle.
TEST(Rotation, AxisAngleRoundTrip) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> c(-1, 1), a(0.1f, 3.0f);
  for (int i = 0; i < 100; ++i) {
    Matrix m, back;
    AxisAngleToMatrix(m, c(rng), c(rng), c(rng), a(rng));
    Vector axis;
    float angle;
    MatrixToAxisAngle(m, axis, angle);
    AxisAngleToMatrix(back, axis.x, axis.y, axis.z, -angle);
    test::ExpectMatrixNear(back, m, 1e-4f);
  }
  Vector axis(9, 9, 9);
  float angle = 9;
  MatrixToAxisAngle(Matrix(), axis, angle);
  test::ExpectVectorNear(axis, 0, 1, 0, 0);
  EXPECT_EQ(angle, 0);
  Matrix damaged(Vector(), Vector(NAN, 0, 0), Vector(0, NAN, 0), Vector(0, 0, 0));
  MatrixToAxisAngle(damaged, axis, angle);
  test::ExpectVectorNear(axis, 0, 1, 0, 0);
  EXPECT_EQ(angle, 0);
}

// scipy's rotations are right-handed: ours turn the other way about each axis,
// so a triple (h, p, b) is scipy's intrinsic 'YXZ' with all three angles negated.
// The columns of scipy's matrix are our axes.
TEST(Rotation, HpbAgreesWithScipy) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> angle(-6.5f, 6.5f);
  std::vector<Vector> triples;
  std::ostringstream input;
  input.precision(9);
  for (int i = 0; i < 300; ++i) {
    Vector t(angle(rng), angle(rng), angle(rng));
    triples.push_back(t);
    input << t.x << ' ' << t.y << ' ' << t.z << '\n';
  }
  const char* script = R"(import sys
try:
    from scipy.spatial.transform import Rotation
except ImportError as e:
    print(e, file=sys.stderr); sys.exit(3)
for line in sys.stdin:
    h, p, b = (float(t) for t in line.split())
    m = Rotation.from_euler('YXZ', [-h, -p, -b]).as_matrix()
    print(' '.join(repr(m[r][c]) for c in range(3) for r in range(3)))
)";
  test::PythonResult py = test::RunPythonScript(script, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream lines(py.output);
  for (const Vector& t : triples) {
    Matrix expected, ours;
    float* e = &expected.v1.x;
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(lines >> e[i]);
    HpbToMatrix(ours, t.x, t.y, t.z);
    test::ExpectMatrixNear(ours, expected, 1e-5f);
  }
}

}  // namespace rotation_test
}  // namespace
}  // namespace vorlan
