/*
 * Checks the script generator's numbers from three sides: against fixed values, against the same
 * recurrence run in Python, and by the statistics of its gaussian values. Each test runs a small
 * script and reads back what it left in out or printed. The expected sequences rest on one step, x
 * = (x * 69069 + 69069) mod 2^31, whose result divided by 2^31 gives a value from 0 up to but not
 * including 1.
 */
#include "script_api/random_class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "python_script.h"
#include "script_api/script_values_test_support.h"

namespace vorlan {
namespace {
namespace random_class_test {

using RandomClassTest = test::ScriptValuesTest;

TEST_F(RandomClassTest, ANewGeneratorAndOneSeededWith100GiveTheSameSequence) {
  const std::vector<double> v = Run(R"(
test() {
  var a = new(Random), b = new(Random), z = new(Random), i;
  out = new(array, 8);
  b->Get(); b->Get();
  b->Init(100);
  for (i = 0; i < 3; i++) { out[i] = a->Get(); out[i + 3] = b->Get01(); }
  z->Init(0);
  out[6] = z->Get01();
  out[7] = z->Get11();
}
)");
  ASSERT_EQ(v.size(), 8u);
  const double expected[] = {0.0032484387, 0.36644506, 0.99400222};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(v[i], expected[i], 1e-7) << i;
    EXPECT_EQ(v[i + 3], v[i]) << i;
  }
  EXPECT_EQ(v[6], 69069.0 / 2147483648.0);
  // The second value after seed 0, as Get11 maps it.
  const uint32_t x = (69069u * 69069u + 69069u) & 0x7FFFFFFFu;
  // 69069 * 69069 + 69069 is 4770595830, past 32 bits, but the unsigned wrap does no harm because
  // the mask keeps only the low 31 bits. That leaves 475628534, about 0.2215 of the range, which
  // Get11 maps to about -0.557.
  EXPECT_NEAR(v[7], 2.0 * (x / 2147483648.0) - 1.0, 1e-6);
}

TEST_F(RandomClassTest, TheGaussianValuesShareOneSpareAndHaveTheirSpread) {
  // GetG01 after GetG11 uses the spare GetG11 left: same g, other scale. A
  // fresh Init drops it.
  const std::vector<double> pair = Run(R"(
test() {
  var r = new(Random), s = new(Random);
  out = new(array, 4);
  out[0] = r->GetG11(); out[1] = r->GetG01();
  s->GetG11(); out[2] = s->GetG11();
  s->Init(100); s->GetG11(); out[3] = s->GetG01();
}
)");
  ASSERT_EQ(pair.size(), 4u);
  // GetG01 is 0.5 + 0.09 * g and GetG11 is 0.18 * g, so undoing the scales must give the same
  // second g from both.
  EXPECT_NEAR((pair[1] - 0.5) / 0.09, pair[2] / 0.18, 1e-5);
  EXPECT_NEAR((pair[3] - 0.5) / 0.09, pair[2] / 0.18, 1e-5);
  EXPECT_NE(pair[0], pair[2]);

  const std::vector<double> v = Run(R"(
test() {
  var r = new(Random), i;
  out = new(array, 100000);
  for (i = 0; i < 100000; i++) out[i] = r->GetG01();
}
)");
  ASSERT_EQ(v.size(), 100000u);
  double sum = 0, squares = 0;
  for (double x : v) sum += x;
  const double mean = sum / v.size();
  for (double x : v) squares += (x - mean) * (x - mean);
  // With 100000 values the mean strays by about 0.09 / sqrt(100000), or 0.0003, so 0.002 leaves
  // ample room. The default seed is fixed, so the result does not change between runs.
  EXPECT_NEAR(mean, 0.5, 0.002);
  EXPECT_NEAR(std::sqrt(squares / v.size()), 0.09, 0.002);
}

TEST_F(RandomClassTest, PythonsGeneratorGivesTheSameSequences) {
  const std::vector<double> v = Run(R"(
test() {
  var r = new(Random), i;
  out = new(array, 2000);
  for (i = 0; i < 1000; i++) out[i] = r->Get01();
  r->Init(-7);
  for (i = 1000; i < 2000; i++) out[i] = r->Get11();
}
)");
  ASSERT_EQ(v.size(), 2000u);
  // The mask turns -7 into 4294967289, and the first step gives 2^31 - 414414 = 2147069234, so the
  // first Get11 value is about 0.9996.
  const test::PythonResult python = test::RunPythonScript(R"(
def run(seed, n):
    x = seed & 0xffffffff
    for _ in range(n):
        x = (x * 69069 + 69069) & 0x7fffffff
        yield x / 2**31
for u in run(100, 1000):
    print(repr(u))
for u in run(-7, 1000):
    print(repr(2 * u - 1))
)",
                                                          "");
  ASSERT_TRUE(python.ran) << python.problem;
  std::istringstream in(python.output);
  for (size_t i = 0; i < v.size(); ++i) {
    double expected = 0;
    ASSERT_TRUE(in >> expected) << i;
    EXPECT_NEAR(v[i], expected, 1e-7) << i;
  }
}

TEST_F(RandomClassTest, AFinalizedGeneratorAnswersNilAndZero) {
  Expect(R"(
test() {
  var r = new(Random);
  r->finalize();
  println(r->Get(), r->GetG01(), r->Init(5));    // expect: nilnil0
  r->finalize();
  println(new(Random)->Get11() < 1);              // expect: 1
}
)");
}

}  // namespace random_class_test
}  // namespace
}  // namespace vorlan
