// The motion-blur coverage tables against a Monte-Carlo estimate in numpy: the
// share of a disk of radius sqrt(2) r whose centre lies d from the middle of a
// strip of half width r that falls inside the strip.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/os/memory.h"
#include "python_script.h"
#include "render/context/coverage_table.h"

namespace vorlan {
namespace {
namespace coverage_numpy_test {

constexpr const char* kScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)

rng = np.random.default_rng(12345)
count = 4000000
# Uniform points in the unit disk: only their height across the strip counts.
radius = np.sqrt(rng.random(count))
angle = rng.random(count) * 2.0 * np.pi
heights = np.sort(radius * np.sin(angle))
for line in sys.stdin.read().split("\n"):
    if not line.strip():
        continue
    r, n = line.split()
    r, n = float(r), int(n)
    t = np.sqrt(2.0) * r
    d = np.arange(n + 1) * (r + t) / n
    inside = np.searchsorted(heights, (r - d) / t, side="right") - np.searchsorted(heights, (-r - d) / t)
    print(" ".join("%.6f" % v for v in 255.0 * inside / count))
)";

TEST(CoverageNumpyTest, EveryEntryMatchesAMonteCarloEstimate) {
  MemoryPool* pool = PoolCreate();
  ASSERT_NE(pool, nullptr);
  uint64_t buffer = 0;
  std::vector<CoverageTable> tables(CoverageTable::kCount);
  std::ostringstream input;
  for (int32_t k = 0; k < CoverageTable::kCount; ++k) {
    const float radius = 0.8f + 0.2f * float(k);
    ASSERT_EQ(tables[k].Build(pool, reinterpret_cast<uint8_t*>(&buffer), 1, 1, radius, 0), 1);
    input << radius << " " << (tables[k].length >> tables[k].shift) << "\n";
  }
  const test::PythonResult result = test::RunPythonScript(kScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream output(result.output);
  for (const CoverageTable& table : tables) {
    const int32_t n = table.length >> table.shift;
    for (int32_t k = 0; k <= n; ++k) {
      double estimate = 0.0;
      ASSERT_TRUE(output >> estimate);
      EXPECT_NEAR(table.entries[k], estimate, 1.0) << "entry " << k << " of " << n;
    }
  }
  PoolDestroy(&pool);
}

}  // namespace coverage_numpy_test
}  // namespace
}  // namespace vorlan
