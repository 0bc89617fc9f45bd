#include "filters/kit/axis_angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "platform/math/rotation.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace axis_angle_test {

constexpr float kPiFloat = 3.1415927f;

Matrix Columns(const Vector& x, const Vector& y, const Vector& z) {
  return Matrix(Vector(7.0f, 8.0f, 9.0f), x, y, z);
}

TEST(AxisAngleTest, IdentityAndRoundingGiveNoTurnButSmallTurnsStay) {
  Vector axis(5, 5, 5);
  float angle = 9.0f;
  AxesToAxisAngle(Matrix(), &axis, &angle);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis.x, 0.0f);
  EXPECT_EQ(axis.y, 1.0f);
  EXPECT_EQ(axis.z, 0.0f);
  // The rounding of an unturned matrix's floats is no turn.
  angle = 9.0f;
  AxesToAxisAngle(Columns({1, 6e-8f, 0}, {-6e-8f, 1, 1e-7f}, {0, 0, 1}), &axis, &angle);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(AxisAngleToAxes(Vector(3, -4, 12), 0.0f).v1.x, 1.0f);

  // Turns below a thousandth of a radian move a child 1000 units away by up
  // to a unit: both ways keep them, to their last digits.
  for (const Vector& any : {Vector(1, 0, 0), Vector(3, -4, 12)}) {
    Vector unit;
    Vector::Normalized(unit, any);
    for (float small : {0.0008f, 0.0001f, 0.00002f}) {
      const Matrix m = AxisAngleToAxes(any, small);
      AxesToAxisAngle(m, &axis, &angle);
      EXPECT_NEAR(angle, small, small * 1e-3) << small;
      EXPECT_NEAR(axis.x, -unit.x, 2e-3) << small;
      EXPECT_NEAR(axis.y, -unit.y, 2e-3) << small;
      EXPECT_NEAR(axis.z, -unit.z, 2e-3) << small;
    }
  }
}

TEST(AxisAngleTest, ExactHalfTurnsKeepTheirAxis) {
  const float r = std::sqrt(0.5f);
  struct Case {
    Matrix m;
    Vector axis;
  } cases[] = {
      {Columns({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}), {0, 1, 0}},
      {Columns({1, 0, 0}, {0, -1, 0}, {0, 0, -1}), {1, 0, 0}},
      {Columns({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}), {0, 0, 1}},
      {Columns({0, 1, 0}, {1, 0, 0}, {0, 0, -1}), {r, r, 0}},
      {Columns({0, -1, 0}, {-1, 0, 0}, {0, 0, -1}), {r, -r, 0}},
      // Scaled axes are normalised first.
      {Columns({-2, 0, 0}, {0, 3, 0}, {0, 0, -0.5f}), {0, 1, 0}},
  };
  for (const Case& c : cases) {
    Vector axis;
    float angle = 0;
    AxesToAxisAngle(c.m, &axis, &angle);
    EXPECT_EQ(angle, kPiFloat);
    // At half a turn the axis's sign is free.
    const float sign = VectorDot(axis, c.axis) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(axis.x, sign * c.axis.x, 1e-6);
    EXPECT_NEAR(axis.y, sign * c.axis.y, 1e-6);
    EXPECT_NEAR(axis.z, sign * c.axis.z, 1e-6);
  }
}

TEST(AxisAngleTest, TurnsNearAHalfTurnGiveTheirAxesBackToRounding) {
  const Vector axes[] = {{0.3f, -0.5f, 0.81f}, {-0.156f, 0.717f, 0.679f}, {1, 0, 0}, {0.6f, 0.0f, -0.8f}};
  for (const Vector& given : axes) {
    Vector a;
    Vector::Normalized(a, given);
    for (double gap : {0.5, 0.3, 1e-1, 1e-2, 1e-3, 1e-4}) {
      for (double sense : {1.0, -1.0}) {
        const Matrix m = AxisAngleToAxes(a, float(sense * (3.14159265358979 - gap)));
        Vector axis;
        float angle = 0.0f;
        AxesToAxisAngle(m, &axis, &angle);
        const Matrix back = AxisAngleToAxes(Vector(-axis.x, -axis.y, -axis.z), angle);
        const Vector* p[] = {&m.v1, &m.v2, &m.v3};
        const Vector* q[] = {&back.v1, &back.v2, &back.v3};
        for (int32_t i = 0; i < 3; ++i) {
          EXPECT_NEAR(p[i]->x, q[i]->x, 2e-6) << gap << " " << i;
          EXPECT_NEAR(p[i]->y, q[i]->y, 2e-6) << gap << " " << i;
          EXPECT_NEAR(p[i]->z, q[i]->z, 2e-6) << gap << " " << i;
        }
      }
    }
  }
}

// Half a turn built from float angles (sin(pi) in floats is about 8.7e-8) is
// half a turn: the angle exactly the float pi, the axis's rounding left out and
// its largest component positive, so axes turned back from it give the same
// numbers again, where they crept in the last places from trip to trip.
TEST(AxisAngleTest, HalfTurnsOfFloatAnglesSettleOnOneAxisAndAngle) {
  const float pi = kPiFloat;
  const struct {
    Vector hpb;
    Vector axis;
  } kCases[] = {
      {{0, pi, pi}, {0, 1, 0}},
      {{-pi, -8.74227695e-08f, 0}, {0, 1, 0}},
      {{pi, 0, 0}, {0, 1, 0}},
      {{0, 0, pi}, {0, 0, 1}},
      {{0, pi, 0}, {1, 0, 0}},
      {{pi / 4, pi, 0}, {0.9238795f, 0, 0.3826834f}},
      {{0.3f, pi, pi}, {0, 1, 0}},
  };
  for (const auto& c : kCases) {
    Matrix m;
    HpbToMatrix(m, c.hpb.x, c.hpb.y, c.hpb.z);
    Vector axis;
    float angle = 0;
    AxesToAxisAngle(m, &axis, &angle);
    const std::string what = std::to_string(c.hpb.x) + " " + std::to_string(c.hpb.y) + " " + std::to_string(c.hpb.z);
    if (c.hpb.x == 0.3f) {
      // Not half a turn: the heading turns it on.
      EXPECT_LT(angle, pi - 0.1f) << what;
      continue;
    }
    EXPECT_EQ(angle, pi) << what;
    const float want[] = {c.axis.x, c.axis.y, c.axis.z}, got[] = {axis.x, axis.y, axis.z};
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(got[k], want[k], 1e-6) << what << " component " << k;
      if (want[k] == 0.0f) {
        EXPECT_EQ(got[k], 0.0f) << what << ": rounding is no part of the axis";
      }
    }
    // Turned back and taken again: half a turn about the same axis (its
    // rounding in the last place is the readers' to settle).
    Vector again;
    float twice = 0;
    AxesToAxisAngle(AxisAngleToAxes(axis, angle), &again, &twice);
    EXPECT_EQ(twice, angle) << what;
    const float back[] = {again.x, again.y, again.z};
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(back[k], got[k], 1e-7) << what;
      if (want[k] == 0.0f) {
        EXPECT_EQ(back[k], 0.0f) << what;
      }
    }
  }
  // Half a turn's axes are symmetric: no sine of the float pi in them.
  const Matrix half = AxisAngleToAxes(Vector(0.6f, 0, -0.8f), pi);
  EXPECT_EQ(half.v1.z, half.v3.x);
  EXPECT_EQ(half.v1.y, 0.0f);
  EXPECT_EQ(half.v2.y, -1.0f);
}

TEST(AxisAngleTest, DegenerateAxesGiveFiniteAnswers) {
  const float nan = std::nanf("");
  for (const Matrix& m : {Columns({0, 0, 0}, {0, 0, 0}, {0, 0, 0}), Columns({nan, 0, 0}, {0, 1, 0}, {0, 0, 1}),
                          Columns({1, 0, 0}, {0, 1, 0}, {0, 0, -1})}) {
    Vector axis;
    float angle = 0;
    AxesToAxisAngle(m, &axis, &angle);
    EXPECT_TRUE(std::isfinite(angle));
    EXPECT_TRUE(std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z));
  }
}

// scipy's rotations: for each, the matrix (columns X, Y, Z), its rotation vector,
// and the matrix of the opposite rotation vector.
const char* kScipyScript = R"(
import sys
try:
    import numpy as np
    from scipy.spatial.transform import Rotation
except ImportError:
    sys.exit(3)
count = int(sys.stdin.read())
mats = list(Rotation.random(count, random_state=41).as_matrix())
for axis in ([1, 0, 0], [0, 1, 0], [0, 0, 1], [2 ** -0.5, 2 ** -0.5, 0]):
    mats.append(np.round(Rotation.from_rotvec(np.pi * np.array(axis)).as_matrix()))
for m in mats:
    r = Rotation.from_matrix(m).as_rotvec()
    back = Rotation.from_rotvec(-r).as_matrix()
    print(' '.join('%.9g' % v for v in list(m.T.flatten()) + list(r) + list(back.T.flatten())))
)";

TEST(AxisAngleScipyTest, AgreesWithScipysRotationVectors) {
  constexpr int32_t kRandom = 200;
  const test::PythonResult result = test::RunPythonScript(kScipyScript, std::to_string(kRandom));
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  int32_t seen = 0;
  float v[21];
  while (lines >> v[0]) {
    for (int32_t i = 1; i < 21; ++i) lines >> v[i];
    const Matrix m(Vector(), {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]});
    const Vector rotvec(v[9], v[10], v[11]);
    const float turn = Vector::Length(rotvec);
    Vector axis;
    float angle = 0;
    AxesToAxisAngle(m, &axis, &angle);
    EXPECT_NEAR(angle, turn, 1e-4) << seen;
    const bool halfTurn = seen >= kRandom;
    const float sign = halfTurn && VectorDot(axis, rotvec) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * axis.x * angle, rotvec.x, 1e-4) << seen;
    EXPECT_NEAR(sign * axis.y * angle, rotvec.y, 1e-4) << seen;
    EXPECT_NEAR(sign * axis.z * angle, rotvec.z, 1e-4) << seen;

    if (!halfTurn && turn > 0.01f) {
      // The other direction turns the opposite way: scipy's matrix of -rotvec.
      Vector unit;
      Vector::Normalized(unit, rotvec);
      const Matrix back = AxisAngleToAxes(unit, turn);
      const float* b = &back.v1.x;
      for (int32_t i = 0; i < 9; ++i) EXPECT_NEAR(b[i], v[12 + i], 1e-5) << seen << " entry " << i;
      Vector again;
      float againAngle = 0;
      AxesToAxisAngle(back, &again, &againAngle);
      EXPECT_NEAR(againAngle, turn, 1e-4);
      EXPECT_NEAR(again.x, -unit.x, 1e-3);
      EXPECT_NEAR(again.y, -unit.y, 1e-3);
      EXPECT_NEAR(again.z, -unit.z, 1e-3);
    }
    ++seen;
  }
  EXPECT_EQ(seen, kRandom + 4);
}

}  // namespace axis_angle_test
}  // namespace
}  // namespace vorlan
