/*
 * Tests the matrix functions against matrices written out by hand, against each other and, for the
 * inverse, against numpy run in a Python script. Comparisons use tolerance 0 where both sides
 * should come out identical, and a small one where rounding may differ. The numpy test passes
 * matrices as lines of twelve floats in memory order, so its C++ and Python halves must keep the
 * same order.
 */
#include "platform/math/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <vector>

#include "python_script.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace matrix_test {

// Sheared and unevenly scaled with an offset, yet invertible: the determinant is 6.025.
Matrix Sample() {
  return Matrix(Vector(1, -2, 3), Vector(0.5f, 1, 0), Vector(-1, 2, 0.25f), Vector(0.1f, 0, 3));
}

TEST(Matrix, DefaultIsIdentityAndLayoutIsOffsetThenAxes) {
  Matrix m;
  test::ExpectMatrixNear(m, Matrix(Vector(), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)), 0);
  // v3 follows three vectors of 12 bytes each.
  EXPECT_EQ(reinterpret_cast<const char*>(&m.v3) - reinterpret_cast<const char*>(&m), 36);
}

TEST(Matrix, ProductAppliesRightOperandFirst) {
  Matrix t, r, tr;
  MatrixTranslation(t, Vector(10, 0, 0));
  MatrixRotY(r, float(M_PI / 2));
  MatrixMul(tr, t, r);
  Vector out;
  // Rotating +z by a quarter heading gives -x, then the translation.
  MatrixMulVector(out, tr, Vector(0, 0, 1));
  // Rotation gives x = -1, then translation 9; the opposite order would give x = -1.
  EXPECT_NEAR(out.x, 9, 1e-6);
  EXPECT_NEAR(out.z, 0, 1e-6);
}

TEST(Matrix, ProductIntoAnOperandEqualsSeparateOutput) {
  Matrix m = Sample(), n, separate;
  MatrixRotX(n, 0.7f);
  n.offset = Vector(4, 5, 6);
  MatrixMul(separate, m, n);
  Matrix first = m;
  // Aliases the left operand here and the right one below; the arithmetic is the same as for a
  // separate output, hence tolerance 0.
  MatrixMul(first, first, n);
  test::ExpectMatrixNear(first, separate, 0);
  Matrix second = n;
  MatrixMul(second, m, second);
  test::ExpectMatrixNear(second, separate, 0);
}

TEST(Matrix, InverseUndoesTheMatrixInPlace) {
  // inv starts as a copy of m, so the inversion reads and writes one matrix while m stays intact
  // for the product.
  Matrix m = Sample(), inv = m, product;
  MatrixInvert(inv, inv);
  MatrixMul(product, inv, m);
  test::ExpectMatrixNear(product, Matrix(), 1e-5f);
}

TEST(Matrix, SingularMatrixInvertsToIdentity) {
  // The nonzero offset shows that the fallback replaces the whole matrix, not just the axes.
  Matrix zeroAxis(Vector(1, 2, 3), Vector(1, 0, 0), Vector(), Vector(0, 0, 1));
  Matrix out;
  MatrixInvert(out, zeroAxis);
  test::ExpectMatrixNear(out, Matrix(), 0);
  // The second axis is twice the first; with such small integers the determinant is exactly 0,
  // without rounding.
  Matrix parallel(Vector(), Vector(1, 2, 3), Vector(2, 4, 6), Vector(0, 0, 1));
  MatrixInvert(out, parallel);
  test::ExpectMatrixNear(out, Matrix(), 0);
}

TEST(Matrix, ScalingAndRotationsTurnLeftHanded) {
  Matrix m;
  MatrixScaling(m, Vector(2, 3, 4));
  test::ExpectMatrixNear(m, Matrix(Vector(), Vector(2, 0, 0), Vector(0, 3, 0), Vector(0, 0, 4)), 0);
  const float a = 0.3f, c = std::cos(a), s = std::sin(a);
  MatrixRotX(m, a);
  test::ExpectMatrixNear(m, Matrix(Vector(), Vector(1, 0, 0), Vector(0, c, -s), Vector(0, s, c)), 1e-7f);
  MatrixRotY(m, a);
  test::ExpectMatrixNear(m, Matrix(Vector(), Vector(c, 0, s), Vector(0, 1, 0), Vector(-s, 0, c)), 1e-7f);
  MatrixRotZ(m, a);
  test::ExpectMatrixNear(m, Matrix(Vector(), Vector(c, -s, 0), Vector(s, c, 0), Vector(0, 0, 1)), 1e-7f);
}

TEST(Matrix, OrthogonalAndUniformRejectShear) {
  struct Case {
    Vector v1, v2, v3;
    int32_t orthogonal, uniform;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1},
      {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, 1, 1},
      {{1, 0, 0}, {0, 2, 0}, {0, 0, 1}, 1, 0},
      // Sheared: a negative dot product must not pass for perpendicular.
      {{1, 0, 0}, {-0.5f, 0.87f, 0}, {0, 0, 1}, 0, 0},
      {{1, 0, 0}, {0.5f, 0.87f, 0}, {0, 0, 1}, 0, 0},
      {{1, 0, 0}, {0, 1, 0}, {0, -0.2f, 0.98f}, 0, 0},
      {{1, 0, 0}, {0.005f, 1, 0}, {0, 0, 1.005f}, 1, 1},
  };
  // The last row passes both checks by tolerance: its largest dot product is 0.005 and its lengths
  // differ by about 0.005, against a limit of 0.01.
  for (const Case& c : cases) {
    Matrix m(Vector(), c.v1, c.v2, c.v3);
    EXPECT_EQ(MatrixIsOrthogonal(m), c.orthogonal) << c.v2.x << " " << c.v3.y;
    EXPECT_EQ(MatrixIsUniform(m), c.uniform) << c.v2.x << " " << c.v3.y;
  }
}

// numpy's inverse of the 4x4 affine matrix agrees with ours.
TEST(Matrix, InverseAgreesWithNumpy) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(-3, 3);
  std::vector<Matrix> matrices;
  std::ostringstream input;
  // Nine significant digits are enough to restore a float exactly.
  input.precision(9);
  while (matrices.size() < 200) {
    Matrix m;
    // Relies on Matrix being twelve packed floats: p[0] to p[2] are the offset, then come v1, v2
    // and v3.
    float* p = &m.offset.x;
    for (int i = 0; i < 12; ++i) p[i] = dist(rng);
    Vector c;
    // Well-conditioned matrices only: the comparison is of the method, not of
    // float cancellation.
    if (std::fabs(VectorDot(m.v1, VectorCross(c, m.v2, m.v3))) < 1.0f) continue;
    matrices.push_back(m);
    for (int i = 0; i < 12; ++i) input << p[i] << (i == 11 ? '\n' : ' ');
  }
  // Axes and offset become the columns of the 4x4 matrix. The inverse is printed column by column,
  // offset first, so that the reader below can fill a Matrix in memory order.
  const char* script = R"(import sys
try:
    import numpy
except ImportError as e:
    print(e, file=sys.stderr); sys.exit(3)
for line in sys.stdin:
    f = [float(t) for t in line.split()]
    o, v1, v2, v3 = f[0:3], f[3:6], f[6:9], f[9:12]
    m = numpy.array([[v1[0], v2[0], v3[0], o[0]],
                     [v1[1], v2[1], v3[1], o[1]],
                     [v1[2], v2[2], v3[2], o[2]],
                     [0, 0, 0, 1]])
    i = numpy.linalg.inv(m)
    print(' '.join(repr(x) for x in
        [i[0,3], i[1,3], i[2,3], i[0,0], i[1,0], i[2,0], i[0,1], i[1,1], i[2,1], i[0,2], i[1,2], i[2,2]]))
)";
  test::PythonResult py = test::RunPythonScript(script, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream lines(py.output);
  // Output lines are matched to matrices by position alone, so the script must print one line per
  // input line, in order.
  for (const Matrix& m : matrices) {
    Matrix expected, ours;
    float* e = &expected.offset.x;
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(lines >> e[i]);
    MatrixInvert(ours, m);
    test::ExpectMatrixNear(ours, expected, 1e-4f);
    // A second check that does not depend on numpy's answer: the inverse times m must be the
    // identity.
    Matrix product;
    MatrixMul(product, ours, m);
    test::ExpectMatrixNear(product, Matrix(), 1e-4f);
  }
}

}  // namespace matrix_test
}  // namespace
}  // namespace vorlan
