/*
 * Exercises the script class Matrix through scripts that print results or compare them within
 * small tolerances. The tests cover the builders, the order of products, finalized instances and
 * bad arguments, and the freeing of records, counted by memory tag. The last test feeds random
 * matrices both to a script function and to numpy, then compares the two inverses. Printed values
 * run together, so 11 stands for two results of 1.
 */
#include "script_api/matrix_class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "platform/math/matrix.h"
#include "platform/os/memory.h"
#include "python_script.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace matrix_class_test {

using test::ScriptApiTest;

using MatrixClassTest = ScriptApiTest;

// Trans is the exception among the builders: after Scale(2, 3, 4) it sets the offset and V2 stays
// (0, 3, 0), whereas the next Scale puts the offset back to zero. RotAxis ignores the length of
// its axis, so (0, 2, 0) turns like RotY, and a zero axis gives the identity.
TEST_F(MatrixClassTest, BuildersReplaceTheWholeMatrix) {
  Expect(R"(
test() {
  var m = new(Matrix);
  println(m->GetV0(), m->GetV1(), m->GetV2(), m->GetV3()); // expect: [0.000000,0.000000,0.000000][1.000000,0.000000,0.000000][0.000000,1.000000,0.000000][0.000000,0.000000,1.000000]
  m->Scale(vector(2, 3, 4));
  println(m->Trans(vector(1, 2, 3)), m->GetV2());          // expect: 1[0.000000,3.000000,0.000000]
  println(m->MulP(vector(0, 0, 0)), m->MulV(vector(0, 0, 0))); // expect: [1.000000,2.000000,3.000000][0.000000,0.000000,0.000000]
  m->Scale(vector(2, 3, 4));
  println(m->GetV0(), m->GetV1());                         // expect: [0.000000,0.000000,0.000000][2.000000,0.000000,0.000000]
  m->Trans(vector(5, 5, 5));
  m->RotZ(1.5707964);
  println(vlen(m->MulV(vector(1, 0, 0)) - vector(0, -1, 0)) < 0.000001, m->GetV0()); // expect: 1[0.000000,0.000000,0.000000]
  m->RotX(0.5);
  println(m->GetV2(), m->GetV3());                         // expect: [0.000000,0.877583,-0.479426][0.000000,0.479426,0.877583]
  m->RotY(0.5);
  println(m->GetV1(), m->GetV3());                         // expect: [0.877583,0.000000,0.479426][-0.479426,0.000000,0.877583]
  m->RotHPB(vector(0.3, -0.7, 1.1));
  println(vlen(m->GetHPB() - vector(0.3, -0.7, 1.1)) < 0.0001); // expect: 1
  m->RotAxis(vector(0, 0, 0), 1);
  println(m->IsEqual(new(Matrix)));                         // expect: 1
  m->RotAxis(vector(0, 2, 0), 0.5);
  var y = new(Matrix);
  y->RotY(0.5);
  println(vlen(m->GetV1() - y->GetV1()) < 0.000001);       // expect: 1
  m->RotZ(0);
  println(m->IsEqual(new(Matrix)));                         // expect: 1
}
)");
}

// m and n have offsets and uneven axes, so the two product orders give different points. first is
// n then m, as MulM and MulM_R must give; second is m then n, as MulM_L must. Each product
// overwrites r, hence the CopyTo before each one. At the end a zeroed axis makes r singular, and
// Invert answers 1 and leaves the identity.
TEST_F(MatrixClassTest, ProductsInvertAndCopy) {
  Expect(R"(
test() {
  var m = new(Matrix), n = new(Matrix), r = new(Matrix), p = vector(0.5, -2, 3);
  m->RotHPB(vector(0.3, -0.7, 1.1));
  m->SetV0(vector(4, 5, -6));
  m->SetV3(vector(0.2, 0.4, 3));
  n->RotAxis(vector(1, 2, 3), 0.8);
  n->SetV0(vector(-1, 0.5, 2));
  n->SetV1(vector(2, 0.1, 0));
  var first = m->MulP(n->MulP(p)), second = n->MulP(m->MulP(p));
  m->CopyTo(r);
  println(r->MulM(n), vlen(r->MulP(p) - first) < 0.0001);   // expect: 11
  m->CopyTo(r);
  println(r->MulM_R(n), vlen(r->MulP(p) - first) < 0.0001); // expect: 11
  m->CopyTo(r);
  println(r->MulM_L(n), vlen(r->MulP(p) - second) < 0.0001); // expect: 11
  m->CopyTo(r);
  println(r->IsEqual(m), r->IsEqual(n), m->IsEqual(r));      // expect: 101
  println(r->Invert(), vlen(r->MulP(m->MulP(p)) - p) < 0.0001); // expect: 11
  println(vlen(r->MulV(m->MulV(p)) - p) < 0.0001);           // expect: 1
  r->SetV2(vector(0, 0, 0));
  println(r->Invert(), r->IsEqual(new(Matrix)));             // expect: 11
}
)");
}

// n has lost its record, so its getters answer nil and its other calls 0, as do calls on m that
// take n. Comparing m with a new Matrix afterwards shows that none of the failed calls changed it.
// Bad arguments raise instead of answering 0.
TEST_F(MatrixClassTest, FinalizedInstanceAnswersFailureAndBadInputRaises) {
  Expect(R"(
test() {
  var m = new(Matrix), n = new(Matrix);
  println(n->finalize());                                   // expect: nil
  println(n->GetV1(), n->MulP(vector(1, 1, 1)), n->MulV(vector(1, 1, 1)), n->GetHPB()); // expect: nilnilnilnil
  println(n->SetV0(vector(1, 2, 3)), n->Trans(vector(1, 1, 1)), n->Scale(vector(1, 1, 1)), n->RotX(1), n->RotAxis(vector(1, 0, 0), 1), n->Invert()); // expect: 000000
  println(m->MulM(n), m->MulM_L(n), n->MulM(m), n->IsEqual(m), m->IsEqual(n), m->CopyTo(n), n->CopyTo(m)); // expect: 0000000
  n->finalize();
  println(m->IsEqual(new(Matrix)));                          // expect: 1
  try { m->SetV0(1); } catch (ExBadType) { println("vector"); }          // expect: vector
  try { m->RotX("a"); } catch (ExBadType) { println("number"); }         // expect: number
  try { m->MulM(vector(1, 1, 1)); } catch (ExBadType) { println("kind"); } // expect: kind
  try { m->CopyTo(new(file)); } catch (ExBadType) { println("class"); }  // expect: class
  try { m->RotAxis(vector(1, 0, 0)); } catch (ExToLessParameter) { println("few"); } // expect: few
  try { m->GetV0(1); } catch (ExToMuchParameter) { println("many"); }    // expect: many
}
)");
}

TEST_F(MatrixClassTest, CollectedMatricesFreeTheirRecords) {
  // A baseline rather than zero, so blocks already under the tag do not disturb the result.
  const int64_t before = MemGetTagUsage(1122).blocks;
  ASSERT_EQ(Compile(R"(
test() {
  var i, keep = new(Matrix);
  for (i = 0; i < 5000; i++) { var m = new(Matrix); m->Trans(vector(i, 0, 0)); }
  gc();
  keep->Trans(vector(1, 2, 3));
  println(keep->GetV0());
}
)"), 1) << console.Text();
  // keep is still referenced during gc(), so its record must survive and take the new offset.
  EXPECT_EQ(Call("test", {}), "[1.000000,2.000000,3.000000]\n");
  // Must come before the count, because keep's record need not have been freed until the engine
  // goes.
  engine.Free();
  EXPECT_EQ(MemGetTagUsage(1122).blocks, before);
}

// Inverses of random non-singular matrices against numpy's.
TEST_F(MatrixClassTest, InvertAgreesWithNumpy) {
  ASSERT_EQ(Compile(R"(
inv(a, b, c, d) {
  var m = new(Matrix);
  m->SetV0(a); m->SetV1(b); m->SetV2(c); m->SetV3(d);
  m->Invert();
  return m;
}
)"), 1) << console.Text();
  // The fixed seed gives the same matrices on every run.
  std::mt19937 random(55);
  std::uniform_real_distribution<float> value(-10.0f, 10.0f);
  std::vector<Matrix> inputs;
  std::ostringstream text;
  // Nine significant digits are enough for a float to survive the trip through text unchanged.
  text.precision(9);
  // Rejected matrices are not counted, so the loop runs until 40 have been accepted.
  while (inputs.size() < 40) {
    Matrix m(Vector(value(random), value(random), value(random)), Vector(value(random), value(random), value(random)),
             Vector(value(random), value(random), value(random)), Vector(value(random), value(random), value(random)));
    // Only the axes enter the determinant; the offset has no bearing on whether the matrix can be
    // inverted.
    const double det = double(m.v1.x) * (double(m.v2.y) * m.v3.z - double(m.v3.y) * m.v2.z) -
                       double(m.v2.x) * (double(m.v1.y) * m.v3.z - double(m.v3.y) * m.v1.z) +
                       double(m.v3.x) * (double(m.v1.y) * m.v2.z - double(m.v2.y) * m.v1.z);
    if (std::fabs(det) < 1.0) continue;  // well away from singular, so float storage stays within 1e-4
    inputs.push_back(m);
    for (const Vector* v : {&m.offset, &m.v1, &m.v2, &m.v3}) text << v->x << ' ' << v->y << ' ' << v->z << ' ';
    text << '\n';
  }
  // The input has the offset first, while the 4 x 4 matrix wants it in the last column. Column i
  // therefore takes group (i + 1) % 4: column 0 gets group 1, the X axis, and column 3 gets group
  // 0, the offset. The output is put back in offset-first order.
  const test::PythonResult numpy = test::RunPythonScript(R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)
for line in sys.stdin:
    f = [float(x) for x in line.split()]
    if not f:
        continue
    a = np.identity(4)
    for i in range(4):
        a[0:3, i] = f[3 * ((i + 1) % 4):3 * ((i + 1) % 4) + 3]
    inv = np.linalg.inv(a)
    cols = [inv[0:3, 3]] + [inv[0:3, i] for i in range(3)]
    print(' '.join(repr(float(x)) for c in cols for x in c))
)", text.str());
  ASSERT_TRUE(numpy.ran) << numpy.problem;
  std::istringstream expected(numpy.output);
  for (const Matrix& m : inputs) {
    // Cell 0 is left for the result and the four arguments follow it, which is why the call passes
    // 5.
    ScriptValue values[5] = {};
    values[1].SetVector(m.offset);
    values[2].SetVector(m.v1);
    values[3].SetVector(m.v2);
    values[4].SetVector(m.v3);
    ASSERT_EQ(CallScriptFunction(&engine, InternScriptName("inv"), 5, values), 1) << console.Text();
    // The pointer is borrowed from the returned instance, which still owns the record.
    const Matrix* inverse = GetScriptMatrix(values[0]);
    ASSERT_NE(inverse, nullptr);
    double largest = 0.0;
    double want[12];
    for (double& w : want) {
      expected >> w;
      // The largest element of numpy's inverse sets the scale for the tolerance: at 5 the allowed
      // error is 5e-4.
      largest = std::max(largest, std::fabs(w));
    }
    const Vector* got[] = {&inverse->offset, &inverse->v1, &inverse->v2, &inverse->v3};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(got[i]->x, want[3 * i], 1e-4 * largest);
      EXPECT_NEAR(got[i]->y, want[3 * i + 1], 1e-4 * largest);
      EXPECT_NEAR(got[i]->z, want[3 * i + 2], 1e-4 * largest);
    }
    // A second check that does not depend on numpy: a matrix times its inverse must give the
    // identity, here within a fixed 1e-3.
    Matrix product;
    MatrixMul(product, m, *inverse);
    const Matrix identity;
    const Vector* p[] = {&product.offset, &product.v1, &product.v2, &product.v3};
    const Vector* e[] = {&identity.offset, &identity.v1, &identity.v2, &identity.v3};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(p[i]->x, e[i]->x, 1e-3);
      EXPECT_NEAR(p[i]->y, e[i]->y, 1e-3);
      EXPECT_NEAR(p[i]->z, e[i]->z, 1e-3);
    }
  }
}

}  // namespace matrix_class_test
}  // namespace
}  // namespace vorlan
