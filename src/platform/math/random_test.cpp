#include "platform/math/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace vorlan {
namespace {
namespace random_test {

// The sequence rule computed independently, in 64 bits.
uint32_t Step(uint64_t x) {
  return uint32_t((x * 69069 + 69069) % 2147483648ull);
}

TEST(Random, ProcessWideGeneratorStartsAtSeed100AndCanBeReseeded) {
  // The first value after start, in a freshly started copy of this program (other
  // tests may have drawn values here already).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(GetRandom01() == float(6975969) / 2147483648.0f ? 0 : 1),
              testing::ExitedWithCode(0), "");
  SetRandomSeed(100);
  EXPECT_EQ(GetRandom01(), float(6975969) / 2147483648.0f);
  SetRandomSeed(-5);
  uint32_t x = Step(uint32_t(-5));
  EXPECT_EQ(GetRandom01(), float(x) / 2147483648.0f);
  EXPECT_EQ(GetRandom01(), float(Step(x)) / 2147483648.0f);
}

TEST(Random, ObjectsFollowTheSequenceAndRepeatPerSeed) {
  Random fresh, a, b;
  uint32_t x = 100;
  for (int i = 0; i < 1000; ++i) {
    x = Step(x);
    ASSERT_EQ(fresh.Get01(), float(x) / 2147483648.0f) << i;
  }
  a.Init(123456);
  b.Init(123456);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(a.Get11(), b.Get11());
    ASSERT_EQ(a.GetG01(), b.GetG01());
  }
}

TEST(Random, InitDropsThePendingSpareValue) {
  Random a, b;
  a.Init(7);
  a.GetG11();  // leaves a spare value
  a.Init(7);
  b.Init(7);
  EXPECT_EQ(a.GetG11(), b.GetG11());
  // The spare value is shared by both kinds of gaussian value.
  Random c, d;
  float first = c.GetG11();
  EXPECT_NEAR(d.GetG01(), 0.5f + 0.09f * (first / 0.18f), 1e-6f);
  EXPECT_NE(c.GetG11(), first);
}

TEST(Random, ValuesStayBelowOne) {
  // The state just before the largest one: (x + 1) * 69069 = -1 modulo 2^31.
  uint32_t inverse = 69069;
  for (int i = 0; i < 5; ++i) inverse *= 2 - 69069 * inverse;
  uint32_t seed = (0u - inverse - 1) & 0x7FFFFFFFu;
  ASSERT_EQ(Step(seed), 0x7FFFFFFFu);
  Random r;
  r.Init(int32_t(seed));
  EXPECT_LT(r.Get01(), 1.0f);
  r.Init(int32_t(seed));
  EXPECT_LT(r.Get11(), 1.0f);
}

TEST(Random, GaussianValuesHaveUnitSpread) {
  Random r;
  double sum = 0, squares = 0;
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    double g = r.GetG11() / 0.18;
    sum += g;
    squares += g * g;
  }
  EXPECT_NEAR(sum / n, 0.0, 0.02);
  EXPECT_NEAR(squares / n, 1.0, 0.02);
}

// Worker threads share the process-wide generator: together they draw each value
// of the sequence exactly once.
TEST(Random, ThreadsDrawTheSequenceWithoutRepeats) {
  SetRandomSeed(42);
  const int threads = 4, perThread = 20000;
  std::vector<std::vector<float>> drawn(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&drawn, t] {
      for (int i = 0; i < perThread; ++i) drawn[t].push_back(GetRandom01());
    });
  }
  for (std::thread& w : workers) w.join();
  std::multiset<float> got, expected;
  for (const auto& d : drawn) got.insert(d.begin(), d.end());
  uint32_t x = 42;
  for (int i = 0; i < threads * perThread; ++i) {
    x = Step(x);
    expected.insert(float(x) / 2147483648.0f);
  }
  EXPECT_TRUE(got == expected);
}

}  // namespace random_test
}  // namespace
}  // namespace vorlan
