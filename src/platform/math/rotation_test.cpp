#include "platform/math/rotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

// HpbToMatrix in double; straight up or down exactly where the pitch is a
// quarter turn.
struct DAxes {
  DVector v1, v2, v3;
};
constexpr double kQuarterTurn = 1.5707963267948966;

DAxes TurnAxes(double h, double p, double b) {
  const double ch = std::cos(h), sh = std::sin(h), cb = std::cos(b), sb = std::sin(b);
  const bool vertical = std::fabs(p) == kQuarterTurn;
  const double cp = vertical ? 0.0 : std::cos(p), sp = vertical ? std::copysign(1.0, p) : std::sin(p);
  return {{ch * cb - sh * sp * sb, -cp * sb, sh * cb + ch * sp * sb},
          {ch * sb + sh * sp * cb, cp * cb, sh * sb - ch * sp * cb},
          {-sh * cp, sp, ch * cp}};
}

double Apart(const DVector& a, const DVector& b) {
  return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

DVector Negated(const DVector& v) { return {-v.x, -v.y, -v.z}; }

// The precise angles rebuild the axes they came from, at every pitch up to
// straight up and down and where MatrixToHpb's arc sines and cosines fall
// short; in double from either or both of the first two axes, and in float.
TEST(Rotation, AxesToHpbPreciseRebuildsTheAxes) {
  const double anyLevel = std::numeric_limits<double>::denorm_min();
  const struct {
    const char* name;
    double h, p, b;
    bool mirrored;  // the second axis turned round, as a mirrored frame has it
  } turns[] = {
      {"level", 0.7, 0, 0.3, false},
      {"bank near 0", 0.7, -0.3, 1e-4, false},
      {"bank near a half turn", 2.1, 0.4, 3.1415926 - 2e-4, false},
      {"heading near a quarter turn", kQuarterTurn + 3e-4, 0.2, 0.5, false},
      {"rolled, looking down", -2.5, -1.2, 2.0, false},
      {"rolled, looking up", 1.1, 1.4, -1.3, false},
      {"pitch 89.99 degrees", 0.4, kQuarterTurn - 1.7e-4, 0.6, false},
      {"pitch -89.9999 degrees", -0.4, -kQuarterTurn + 1.7e-6, 0.6, false},
      {"straight up", 0, kQuarterTurn, 0.8, false},
      {"straight down", 0, -kQuarterTurn, -2.2, false},
      {"mirrored", -1.3, 0.6, 2.9, true},
      {"mirrored, straight down", 0, -kQuarterTurn, 1.0, true},
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(t.name);
    DAxes in = TurnAxes(t.h, t.p, t.b);
    if (t.mirrored) in.v2 = Negated(in.v2);
    const double level = std::hypot(in.v3.x, in.v3.z);
    const bool below = level < 1e-5;
    // From the first axis alone with MatrixToHpb's level limit, as the
    // Coordinates Manager takes a mirrored frame too, and fitted to both.
    DVector first, both;
    EXPECT_TRUE(AxesToHpbPrecise(first, &in.v1, nullptr, in.v3, 1e-5));
    const DAxes fromFirst = TurnAxes(first.x, first.y, first.z);
    // Below the limit the aim is taken as vertical, off by the level part.
    const double tolerance = 1e-12 + (below ? 2 * level : 0);
    EXPECT_LT(Apart(fromFirst.v1, in.v1), tolerance);
    EXPECT_LT(Apart(fromFirst.v3, in.v3), tolerance);
    EXPECT_LT(Apart(fromFirst.v2, t.mirrored ? Negated(in.v2) : in.v2), tolerance);
    if (below) {
      EXPECT_EQ(first.x, 0.0);
    }
    if (!below && level > 0) {
      EXPECT_NEAR(first.x, t.h, 1e-12);
      EXPECT_NEAR(first.y, t.p, 1e-12);
      EXPECT_NEAR(first.z, t.b, 1e-12);
    }
    if (!t.mirrored) {
      EXPECT_TRUE(AxesToHpbPrecise(both, &in.v1, &in.v2, in.v3, anyLevel));
      const DAxes fromBoth = TurnAxes(both.x, both.y, both.z);
      EXPECT_LT(Apart(fromBoth.v1, in.v1), 1e-12);
      EXPECT_LT(Apart(fromBoth.v2, in.v2), 1e-12);
      EXPECT_LT(Apart(fromBoth.v3, in.v3), 1e-12);
    }

    // Float axes, as SceneObject::SetMl passes them: HpbToMatrix of the angles
    // gives them back to float precision, where MatrixToHpb's are up to 3.5e-4 off.
    const Vector v1(float(in.v1.x), float(in.v1.y), float(in.v1.z));
    const Vector v3(float(in.v3.x), float(in.v3.y), float(in.v3.z));
    Vector angles;
    EXPECT_TRUE(AxesToHpbPrecise(angles, &v1, nullptr, v3, 1e-5f));
    Matrix back;
    HpbToMatrix(back, angles.x, angles.y, angles.z);
    const float floatTolerance = 4e-7f + float(2 * level);
    test::ExpectVectorNear(back.v1, v1.x, v1.y, v1.z, floatTolerance);
    test::ExpectVectorNear(back.v3, v3.x, v3.y, v3.z, floatTolerance);
  }
}

// A file's frame looking nearly straight down whose first two axes lean by
// rounding: their upward parts say nothing of the roll, their level parts
// hold it. An exact half-turn bank comes out as +pi.
TEST(Rotation, AxesToHpbPreciseTakesTheBankFromLevelParts) {
  const DAxes turn = TurnAxes(0.4, -kQuarterTurn + 1e-6, 0.9);
  DAxes leaning = turn;
  leaning.v1.y += 3e-7;
  leaning.v2.y -= 3e-7;
  DVector angles;
  ASSERT_TRUE(AxesToHpbPrecise(angles, &leaning.v1, &leaning.v2, leaning.v3,
                               std::numeric_limits<double>::denorm_min()));
  const DAxes back = TurnAxes(angles.x, angles.y, angles.z);
  EXPECT_LT(Apart(back.v1, turn.v1), 1e-6);
  EXPECT_LT(Apart(back.v2, turn.v2), 1e-6);

  const DVector x{-1, 0, 0}, y{0, -1, 0}, z{0, 0, 1};
  ASSERT_TRUE(AxesToHpbPrecise(angles, &x, &y, z, 1e-5));
  EXPECT_EQ(angles.z, 3.14159265358979323846);
  // Axes along the aim hold no bank.
  EXPECT_FALSE(AxesToHpbPrecise(angles, &z, nullptr, z, 1e-5));
}

}  // namespace rotation_test
}  // namespace
}  // namespace vorlan
