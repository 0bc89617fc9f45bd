/*
 * Checks the kernel maker against literal Gaussian values at factor 2, against box extents and
 * factor limits, and weight by weight against a Python script that evaluates the same formula. The
 * tables start uninitialised, so the zeros expected outside a kernel come from the maker's own
 * clearing.
 */
#include "render/context/filter_weights.h"

#include <gtest/gtest.h>

#include <sstream>

#include "python_script.h"

namespace vorlan {
namespace {
namespace filter_weights_test {

TEST(FilterWeightsTest, GaussianOfFactorTwo) {
  FilterWeights f;
  MakeFilterWeights(2, 0, &f);
  EXPECT_EQ(f.columns, 3);
  EXPECT_EQ(f.rows, 5);
  EXPECT_EQ(f.halfWidth, 1);
  // The middle column has horizontal factor 1, leaving exp(-1.9 i i / 4) x 10000 for i from -2 to
  // 2. A corner multiplies two edge factors of about 0.1496, which truncates to 223.
  const int16_t column[5] = {1495, 6218, 10000, 6218, 1495};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(f.weights[i][1], column[i]) << i;
  EXPECT_EQ(f.weights[2][0], 1495);
  EXPECT_EQ(f.weights[2][2], 1495);
  for (int32_t corner : {0, 4}) {
    EXPECT_EQ(f.weights[corner][0], 223);
    EXPECT_EQ(f.weights[corner][2], 223);
  }
  // Nothing outside the kernel.
  EXPECT_EQ(f.weights[0][3], 0);
  EXPECT_EQ(f.weights[5][0], 0);
  // Adding the whole table, not just the 5 x 3 kernel, also catches a stray weight that the sum
  // left out.
  int32_t sum = 0;
  for (const auto& row : f.weights) {
    for (int16_t w : row) sum += w;
  }
  EXPECT_EQ(f.sum, sum);
}

TEST(FilterWeightsTest, BoxFilterAndFactorLimits) {
  for (int32_t a = 1; a <= kMaxOversamplingFactor; ++a) {
    FilterWeights f;
    MakeFilterWeights(a, 1, &f);
    EXPECT_EQ(f.columns, a);
    EXPECT_EQ(f.rows, a);
    EXPECT_EQ(f.halfWidth, 0);
    EXPECT_EQ(f.sum, a * a);
    EXPECT_EQ(f.weights[a - 1][a - 1], 1);
    // Column a lies just past the box. With a at most 10 it stays inside the 30-wide row, and the
    // expected value is 0.
    EXPECT_EQ(f.weights[0][a], a < kFilterTableSide ? 0 : 1);
  }
  // A factor beyond the tables' room is treated as the largest one, and one
  // below 1 as 1, so no kernel can write past the table.
  struct Case {
    int32_t factor, as;
  } cases[] = {{16, 10}, {1000, 10}, {0, 1}, {-7, 1}};
  for (const Case& c : cases) {
    for (int32_t box : {0, 1}) {
      FilterWeights f, expected;
      MakeFilterWeights(c.factor, box, &f);
      MakeFilterWeights(c.as, box, &expected);
      EXPECT_EQ(f.sum, expected.sum) << c.factor;
      EXPECT_EQ(f.columns, expected.columns) << c.factor;
      EXPECT_EQ(f.rows, expected.rows) << c.factor;
    }
  }
  FilterWeights largest;
  MakeFilterWeights(kMaxOversamplingFactor, 0, &largest);
  EXPECT_EQ(largest.columns, 27);
  EXPECT_EQ(largest.rows, 29);
}

// Reads one factor per line and prints the sum, then the weights row by row. Python's int()
// truncates like the int16_t cast, so the comparison can be exact.
constexpr const char* kGaussianScript = R"(
import math, sys
for line in sys.stdin:
    a = int(line)
    nx, ny = (2 * a - 1, 2 * a + 1) if a <= 3 else (3 * a - 3, 3 * a - 1)
    hx, hy = max(1, nx // 2), max(1, ny // 2)
    rows = [[int(math.exp(-1.9 * i * i / (hy * hy)) * math.exp(-1.9 * j * j / (hx * hx)) * 10000)
             for j in range(-hx, hx + 1)] for i in range(-hy, hy + 1)]
    print(sum(map(sum, rows)), " ".join(str(w) for row in rows for w in row))
)";

TEST(FilterWeightsTest, GaussianTablesAgreeWithPython) {
  // These factors all give odd extents, so the script's 2hy+1 rows of 2hx+1 weights match the rows
  // x columns numbers read below; factor 4 gives 11 rows of 9.
  const int32_t factors[] = {2, 3, 4, 6, 8, 10};
  const int32_t sums[] = {33028, 96054, 311838, 858556, 1673108, 2755504};
  std::ostringstream input;
  for (int32_t a : factors) input << a << "\n";
  const test::PythonResult result = test::RunPythonScript(kGaussianScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream output(result.output);
  for (int32_t k = 0; k < 6; ++k) {
    FilterWeights f;
    MakeFilterWeights(factors[k], 0, &f);
    int32_t sum = 0;
    // A failed read ends the test, since every later number would be out of step.
    ASSERT_TRUE(output >> sum);
    EXPECT_EQ(sum, sums[k]);
    EXPECT_EQ(f.sum, sum) << "factor " << factors[k];
    for (int32_t i = 0; i < f.rows; ++i) {
      for (int32_t j = 0; j < f.columns; ++j) {
        int32_t w = 0;
        ASSERT_TRUE(output >> w);
        EXPECT_EQ(f.weights[i][j], w) << "factor " << factors[k] << " at " << j << ", " << i;
      }
    }
  }
}

}  // namespace filter_weights_test
}  // namespace
}  // namespace vorlan
