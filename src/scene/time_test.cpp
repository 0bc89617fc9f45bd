/*
 * Tests Time in three ways: fractions worked out by hand, a check that results keep the reduced
 * form whatever the input, and a comparison with Python's exact fractions. The inputs go through
 * Make, and so through Time::Set, which means that operands are already floored and reduced before
 * an operation sees them. The Python test writes its whole input first, runs the script once and
 * then reads the answers back in the same order.
 */
#include "scene/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "python_script.h"

namespace vorlan {
namespace {
namespace time_test {

Time Make(double numerator, double denominator) {
  Time t;
  t.Set(numerator, denominator);
  return t;
}

void ExpectFraction(const Time& t, float numerator, float denominator) {
  EXPECT_EQ(t.GetNumerator(), numerator);
  EXPECT_EQ(t.GetDenominator(), denominator);
}

// Whole, finite, reduced, positive denominator; zero only as 0/1.
::testing::AssertionResult IsCanonical(const Time& t) {
  double n = t.GetNumerator(), d = t.GetDenominator();
  if (!std::isfinite(n) || !std::isfinite(d) || std::floor(n) != n || std::floor(d) != d) {
    return ::testing::AssertionFailure() << n << "/" << d << " is not whole and finite";
  }
  if (d <= 0) return ::testing::AssertionFailure() << n << "/" << d << " has a denominator <= 0";
  if (n == 0) {
    // A negative zero also compares equal to 0, so the sign bit has to be looked at separately.
    if (d == 1 && !std::signbit(n)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << n << "/" << d << " is a zero other than 0/1";
  }
  // Euclid's algorithm leaves the greatest common divisor in a, which must be 1. For 4/6 the pair
  // goes (4, 6), (6, 4), (4, 2), (2, 0), so a ends as 2 and the fraction is reported as not
  // reduced.
  double a = std::fabs(n), b = d;
  while (b != 0) {
    double r = std::fmod(a, b);
    a = b;
    b = r;
  }
  if (a != 1) return ::testing::AssertionFailure() << n << "/" << d << " is not reduced";
  return ::testing::AssertionSuccess();
}

// Flooring comes before reduction and goes downward: 2.9/6.7 becomes 2/6 and then 1/3, -2.5/4
// becomes -3/4, and 0.5/7 becomes 0/1. The large pairs share the divisors 2^31 and 2^35, so they
// shrink to 2/3 and 32/3.
TEST(Time, SetFloorsAndReduces) {
  struct Case {
    double n, d;
    float rn, rd;
  } cases[] = {
      {0, 30, 0, 1},   {2, 60, 1, 30},   {-3, 6, -1, 2},  {2.9, 6.7, 1, 3},
      {-2.5, 4, -3, 4}, {3, -6, -1, 2},  {-3, -6, 1, 2},  {7, 0, 0, 1},
      {0.5, 7, 0, 1},  {4294967296.0, 6442450944.0, 2, 3},
      {1099511627776.0, 103079215104.0, 32, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + "/" + std::to_string(c.d));
    ExpectFraction(Make(c.n, c.d), c.rn, c.rd);
  }
  ExpectFraction(Time(), 0, 1);
}

TEST(Time, SecondsFramesAndQuantizing) {
  Time t;
  // 12.5 ms plus a half floors to 13 ms.
  ExpectFraction(t.SetSeconds(0.0125), 13, 1000);
  ExpectFraction(t.SetSeconds(1.5), 3, 2);
  ExpectFraction(t.SetSeconds(-0.0125), -3, 250);  // -12 ms: halves round up
  EXPECT_FLOAT_EQ(Make(1, 8).Get(), 0.125f);

  // Frames are cut toward zero on both sides: 1/10 s at 25 fps is 2.5 and gives 2, while -1/10 s
  // gives -2. Three billion seconds at 30 fps does not fit in int32_t and is clamped to its
  // limits.
  struct Frame {
    float n, d, fps;
    int32_t frame;
  } frames[] = {{1, 10, 25, 2}, {3, 100, 25, 0}, {-1, 10, 25, -2}, {-3, 100, 25, 0},
                {7, 100, 30, 2}, {3e9f, 1, 30, INT32_MAX}, {-3e9f, 1, 30, INT32_MIN}};
  for (const Frame& f : frames) {
    EXPECT_EQ(Make(f.n, f.d).GetFrame(f.fps), f.frame) << f.n << "/" << f.d << " at " << f.fps;
  }

  // At 30 fps 7/100 s is frame 2.1, which floors to 2, and 2/30 reduces to 1/15.
  t = Make(7, 100);
  t.Quantize(30);
  ExpectFraction(t, 1, 15);
  // Quantize floors where GetFrame truncates: frame -0.3 becomes -1 here, not 0.
  t = Make(-1, 100);
  t.Quantize(30);
  ExpectFraction(t, -1, 30);
  // A rate of zero makes the new denominator zero, which Set turns into 0/1.
  t = Make(1, 3);
  t.Quantize(0);
  ExpectFraction(t, 0, 1);
}

TEST(Time, Arithmetic) {
  Time out;
  // The unreduced sum is (25 + 30)/750 = 55/750, and dividing by 5 gives 11/150.
  ExpectFraction(Time::Add(out, Make(1, 30), Make(1, 25)), 11, 150);
  ExpectFraction(Time::Sub(out, Make(1, 30), Make(1, 25)), -1, 150);
  ExpectFraction(Time::Mul(out, Make(2, 3), Make(9, 4)), 3, 2);
  ExpectFraction(Time::Div(out, Make(2, 3), Make(4, 9)), 3, 2);
  // Time() is 0/1, so its numerator puts a zero into the denominator of the quotient.
  ExpectFraction(Time::Div(out, Make(1, 2), Time()), 0, 1);
  // The sign of a negative divisor moves into the numerator.
  ExpectFraction(Time::Div(out, Make(1, 2), Make(-1, 4)), -2, 1);
  // Beyond float precision in the intermediate products the result stays exact.
  ExpectFraction(Time::Add(out, Make(1000001, 1000), Make(1, 25)), 1000041, 1000);
  ExpectFraction(Time::Sub(out, Make(1000041, 1000), Make(1, 25)), 1000001, 1000);
  // The output may be an operand.
  out = Make(1, 3);
  // This works because numerator and denominator are both computed from the operands before out is
  // written: 6/9 reduces to 2/3.
  ExpectFraction(Time::Add(out, out, out), 2, 3);
}

TEST(Time, Comparisons) {
  struct Case {
    Time a, b;
    int32_t less;  // -1: a < b, 0: equal, 1: a > b
  } cases[] = {
      {Make(1, 30), Make(1, 25), -1},
      {Make(2, 60), Make(1, 30), 0},
      {Make(-1, 2), Make(1, 3), -1},
      {Make(1, -2), Make(0, 1), -1},
      // Cross products near 2^48 that differ by 2 in the last place.
      {Make(16777215, 16777213), Make(16777214, 16777212), -1},
      {Make(1000001, 1000), Make(1000002, 1001), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a.GetNumerator()) + "/" + std::to_string(c.a.GetDenominator()) +
                 " vs " + std::to_string(c.b.GetNumerator()) + "/" +
                 std::to_string(c.b.GetDenominator()));
    // All six operators are checked against one three-way sign, so they cannot contradict each
    // other. They must answer exactly 1 or 0, since the bool on the right is compared as an
    // integer.
    EXPECT_EQ(Time::Equal(c.a, c.b), c.less == 0);
    EXPECT_EQ(Time::NotEqual(c.a, c.b), c.less != 0);
    EXPECT_EQ(Time::Less(c.a, c.b), c.less < 0);
    EXPECT_EQ(Time::LessEqual(c.a, c.b), c.less <= 0);
    EXPECT_EQ(Time::GreaterEqual(c.a, c.b), c.less >= 0);
    EXPECT_EQ(Time::Greater(c.a, c.b), c.less > 0);
  }
  // A quotient by a negative time orders before zero.
  Time q;
  // The raw quotient is 4/-2. Were the minus left in the denominator, cross-multiplying with 0/1
  // would compare 4 with 0 and order the time after zero.
  Time::Div(q, Make(1, 2), Make(-1, 4));
  EXPECT_EQ(Time::Less(q, Time()), 1);
}

// Times read from damaged files: whatever the parts, the result is a whole, finite,
// reduced fraction, and not finite parts give 0/1.
TEST(Time, DamagedPartsEndCanonical) {
  const double inf = INFINITY, nan = NAN;
  struct Case {
    double n, d;
  } cases[] = {
      {nan, 1},   {1, nan},    {inf, 1},     {1, inf},     {-inf, -inf}, {1e30, 1},
      {1e30, 3e29}, {3e38, 7},  {1e39, 1},    {1, 1e39},    {-1e300, 1},  {5, 0},
      {5, -10},   {2147483648.0, 3}, {-2147483649.0, 2147483649.0}, {1.7e38, 1.1e38},
      {123456789012.0, 9876543210.0}, {0.0001, 5}, {-0.0, 1},
  };
  for (const Case& c : cases) {
    Time t = Make(c.n, c.d);
    EXPECT_TRUE(IsCanonical(t)) << c.n << "/" << c.d;
    if (!std::isfinite(c.n) || !std::isfinite(c.d)) ExpectFraction(t, 0, 1);
    // Arithmetic on such times stays canonical too.
    Time out;
    const Time other = Make(7, 3);
    EXPECT_TRUE(IsCanonical(Time::Add(out, t, other)));
    EXPECT_TRUE(IsCanonical(Time::Sub(out, other, t)));
    // Squaring pushes large parts out of float range: 1e30 squared is 1e60, which ends as 0/1.
    EXPECT_TRUE(IsCanonical(Time::Mul(out, t, t)));
    // Several of these cases end as 0/1, so this also covers division by zero.
    EXPECT_TRUE(IsCanonical(Time::Div(out, other, t)));
    EXPECT_TRUE(IsCanonical(Time::Div(out, t, other)));
    Time frame = t;
    frame.Quantize(30);
    EXPECT_TRUE(IsCanonical(frame));
    // The frame number is not compared. The call only has to cope with such parts, where a plain
    // conversion of an oversized double to int32_t would be undefined.
    t.GetFrame(30);
  }
  ExpectFraction(Make(1e30, 3e29), 10, 3);
  // This is finite, but nothing divides out and 1e39 is above the largest float, about 3.4e38.
  ExpectFraction(Make(1e39, 1), 0, 1);
}

// Python's exact fractions agree with every operation for small operands, frame
// and millisecond times, and operands whose products pass 2^24 and 2^31. Where the
// exact reduced result does not fit in floats, ours is the nearest whole fraction.
TEST(Time, AgreesWithPythonFractions) {
  // The fixed seed repeats the same inputs on each run with the same standard library.
  std::mt19937 rng(1);
  auto uniform = [&rng](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  const double rates[] = {1000, 25, 30, 24, 1, 60, 999};
  std::vector<std::pair<double, double>> raw;
  // The six kinds of input take turns, 40 of each. As 6 and 7 share no divisor, the index i % 7 in
  // case 2 still reaches all seven rates.
  for (int i = 0; i < 240; ++i) {
    switch (i % 6) {
      case 0: raw.push_back({std::floor(uniform(-100, 100)), std::floor(uniform(1, 100))}); break;
      // Fractional parts exercise the flooring, and a denominator from 0 up to 1 floors to zero,
      // which the script also maps to 0.
      case 1: raw.push_back({uniform(-50, 50), uniform(-20, 20)}); break;
      case 2: raw.push_back({std::floor(uniform(-2e6, 2e6)), rates[i % 7]}); break;
      // 1.6e7 is below 2^24, so floats hold both parts exactly while their products go far beyond.
      case 3: raw.push_back({std::floor(uniform(-1.6e7, 1.6e7)), std::floor(uniform(1, 1.6e7))}); break;
      case 4: raw.push_back({std::floor(uniform(-2e9, 2e9)), std::floor(uniform(1, 3e7))}); break;
      default: raw.push_back({std::floor(uniform(-1e12, 1e12)), std::floor(uniform(1, 1e4))}); break;
    }
  }
  std::ostringstream input;
  // Seventeen significant digits carry a double through text unchanged, so Python starts from the
  // same number.
  input.precision(17);
  std::vector<Time> times;
  for (const auto& [n, d] : raw) {
    times.push_back(Make(n, d));
    input << "set " << n << ' ' << d << '\n';
  }
  // The operands are sent as stored in Time, after any rounding to float, so an inexact Set does
  // not count against the arithmetic. The 240 times give 239 neighbouring pairs.
  for (size_t i = 0; i + 1 < times.size(); ++i) {
    input << "ops " << times[i].GetNumerator() << ' ' << times[i].GetDenominator() << ' '
          << times[i + 1].GetNumerator() << ' ' << times[i + 1].GetDenominator() << '\n';
  }
  // Each input line yields one output line. A result is four fields: numerator, denominator,
  // whether both survive a round trip through a float, and the value. The bound in fits comes
  // first because struct.pack raises an error for values beyond float range.
  const char* script = R"(import sys, math, struct
from fractions import Fraction
def fits(v):
    return abs(v) <= 3.4e38 and struct.unpack('f', struct.pack('f', float(v)))[0] == v
def show(f):
    return '%d %d %d %.17g' % (f.numerator, f.denominator,
        1 if fits(f.numerator) and fits(f.denominator) else 0, float(f))
def make(n, d):
    n, d = math.floor(n), math.floor(d)
    return Fraction(0) if n == 0 or d == 0 else Fraction(n, d)
for line in sys.stdin:
    w = line.split()
    if w[0] == 'set':
        print(show(make(float(w[1]), float(w[2]))))
    else:
        a = Fraction(int(float(w[1])), int(float(w[2])))
        b = Fraction(int(float(w[3])), int(float(w[4])))
        q = Fraction(0) if b == 0 else a / b
        print(' '.join([show(a + b), show(a - b), show(a * b), show(q),
                        str((a > b) - (a < b))]))
)";
  test::PythonResult py = test::RunPythonScript(script, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream lines(py.output);
  // Each call consumes the next four fields, so the calls below must keep the order in which the
  // script prints.
  auto check = [&lines](const Time& ours, const char* what) {
    double n, d, value;
    int exact;
    ASSERT_TRUE(lines >> n >> d >> exact >> value);
    EXPECT_TRUE(IsCanonical(ours)) << what;
    if (exact) {
      EXPECT_EQ(ours.GetNumerator(), n) << what << " of " << n << "/" << d;
      EXPECT_EQ(ours.GetDenominator(), d) << what << " of " << n << "/" << d;
    } else {
      double got = double(ours.GetNumerator()) / ours.GetDenominator();
      // Rounding each part to a float costs at most about 6e-8 of its value, so the quotient stays
      // well within one millionth.
      EXPECT_NEAR(got, value, std::fabs(value) * 1e-6) << what << " of " << n << "/" << d;
    }
  };
  for (const Time& t : times) check(t, "Set");
  for (size_t i = 0; i + 1 < times.size(); ++i) {
    const Time& a = times[i];
    const Time& b = times[i + 1];
    Time out;
    check(Time::Add(out, a, b), "Add");
    check(Time::Sub(out, a, b), "Sub");
    check(Time::Mul(out, a, b), "Mul");
    check(Time::Div(out, a, b), "Div");
    int order;
    // The sign of the comparison closes each ops line and must be read even though no Time result
    // goes with it, or the next pair would start on the wrong field.
    ASSERT_TRUE(lines >> order);
    EXPECT_EQ(Time::Less(a, b), order < 0);
    EXPECT_EQ(Time::Equal(a, b), order == 0);
    EXPECT_EQ(Time::Greater(a, b), order > 0);
  }
}

}  // namespace time_test
}  // namespace
}  // namespace vorlan
