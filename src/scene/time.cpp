#include "scene/time.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace vorlan {

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr double kTwoPow62 = 4611686018427387904.0;

UInt128 Gcd(UInt128 a, UInt128 b) {
  while (b != 0) {
    // Most times fit in 64 bits, where the division is far cheaper.
    UInt128 r = (a >> 64 == 0 && b >> 64 == 0) ? UInt128(uint64_t(a) % uint64_t(b)) : a % b;
    a = b;
    b = r;
  }
  return a;
}

UInt128 Magnitude(Int128 v) {
  return v < 0 ? UInt128(0) - UInt128(v) : UInt128(v);
}

// Sums and products of times are formed exactly from the whole-number fields: a
// millisecond time plus a frame time exceeds float precision after minutes.
bool FitsExact(const Time& t) {
  return std::fabs(t.GetNumerator()) < kTwoPow62 && std::fabs(t.GetDenominator()) < kTwoPow62;
}

Int128 Whole(float v) {
  return Int128(int64_t(v));
}

// Reduces the exact fraction before it is rounded to floats.
Time& SetExact(Time& out, Int128 numerator, Int128 denominator) {
  if (numerator == 0 || denominator == 0) return out.Set(0.0, 1.0);
  UInt128 g = Gcd(Magnitude(numerator), Magnitude(denominator));
  numerator /= Int128(g);
  denominator /= Int128(g);
  return out.Set(double(numerator), double(denominator));
}

// Euclid on whole doubles; fmod of whole numbers is exact.
double RealGcd(double a, double d) {
  for (;;) {
    double g = std::fmod(a, d);
    if (!(g > 0.001)) return d;
    a = d;
    d = g;
  }
}

}  // namespace

Time& Time::Set(double numerator, double denominator) {
  double n = std::floor(numerator);
  double d = std::floor(denominator);
  if (!std::isfinite(n) || !std::isfinite(d) || std::fabs(n) < 0.001 || std::fabs(d) < 0.001) {
    numerator_ = 0.0f;
    denominator_ = 1.0f;
    return *this;
  }
  // Reduce before rounding to floats, so that a fraction that only fits after
  // reduction is kept.
  double g;
  if (std::fabs(n) < kTwoPow62 && std::fabs(d) < kTwoPow62) {
    g = double(Gcd(Magnitude(int64_t(n)), Magnitude(int64_t(d))));
  } else {
    g = RealGcd(std::fabs(n), std::fabs(d));
  }
  n /= g;
  d /= g;
  if (std::fabs(n) > FLT_MAX || std::fabs(d) > FLT_MAX) {
    numerator_ = 0.0f;
    denominator_ = 1.0f;
    return *this;
  }
  numerator_ = float(n);
  denominator_ = float(d);
  // Rounding to floats may leave a common divisor again.
  Reduce();
  return *this;
}

Time& Time::SetSeconds(double seconds) {
  return Set(std::floor(seconds * 1000.0 + 0.5), 1000.0);
}

int32_t Time::GetFrame(double fps) const {
  double frame = std::trunc(std::floor(fps * numerator_) / std::floor(denominator_));
  if (!(frame == frame)) return 0;
  if (frame >= 2147483647.0) return INT32_MAX;
  if (frame <= -2147483648.0) return INT32_MIN;
  return int32_t(frame);
}

void Time::Quantize(double fps) {
  Set(std::floor(std::floor(fps * numerator_) / std::floor(denominator_)), std::floor(fps));
}

void Time::Reduce() {
  float a = std::fabs(numerator_);
  float d = std::fabs(denominator_);
  if (!(a >= 0.001f) || !(d >= 0.001f) || std::isinf(a) || std::isinf(d)) {
    numerator_ = 0.0f;
    denominator_ = 1.0f;
    return;
  }
  float divisor;
  if (a < 2147483648.0f && d < 2147483648.0f) {
    int32_t ia = int32_t(a), id = int32_t(d);
    if (id == 0) {
      divisor = 1.0f;
    } else {
      while (int32_t r = ia % id) {
        ia = id;
        id = r;
      }
      divisor = float(id);
    }
  } else {
    // Beyond 2^31 the floats are far apart anyway: Euclid on the float values.
    for (;;) {
      float g = std::fmod(a, d);
      if (!(g > 0.001f)) break;
      a = d;
      d = g;
    }
    divisor = d;
  }
  numerator_ /= divisor;
  denominator_ /= divisor;
  // Comparisons cross-multiply, which orders times only with positive denominators.
  if (denominator_ < 0.0f) {
    numerator_ = -numerator_;
    denominator_ = -denominator_;
  }
  if (numerator_ == 0.0f) numerator_ = 0.0f;  // no negative zero
}

namespace {

// a + sign * b.
Time& SumOf(Time& out, const Time& a, const Time& b, int sign) {
  if (FitsExact(a) && FitsExact(b)) {
    return SetExact(out,
                    Whole(a.GetNumerator()) * Whole(b.GetDenominator()) +
                        sign * Whole(b.GetNumerator()) * Whole(a.GetDenominator()),
                    Whole(a.GetDenominator()) * Whole(b.GetDenominator()));
  }
  double an = a.GetNumerator(), ad = a.GetDenominator();
  double bn = b.GetNumerator(), bd = b.GetDenominator();
  return out.Set(an * bd + sign * bn * ad, ad * bd);
}

// (n1 n2) / (d1 d2) from whole-number fields.
Time& QuotientOf(Time& out, float n1, float n2, float d1, float d2) {
  const float limit = float(kTwoPow62);
  if (std::fabs(n1) < limit && std::fabs(n2) < limit && std::fabs(d1) < limit &&
      std::fabs(d2) < limit) {
    return SetExact(out, Whole(n1) * Whole(n2), Whole(d1) * Whole(d2));
  }
  return out.Set(double(n1) * n2, double(d1) * d2);
}

}  // namespace

Time& Time::Add(Time& out, const Time& a, const Time& b) {
  return SumOf(out, a, b, 1);
}

Time& Time::Sub(Time& out, const Time& a, const Time& b) {
  return SumOf(out, a, b, -1);
}

Time& Time::Mul(Time& out, const Time& a, const Time& b) {
  return QuotientOf(out, a.numerator_, b.numerator_, a.denominator_, b.denominator_);
}

Time& Time::Div(Time& out, const Time& a, const Time& b) {
  return QuotientOf(out, a.numerator_, b.denominator_, a.denominator_, b.numerator_);
}

namespace {

// Cross products of two floats are exact in double (24 + 24 mantissa bits), so
// the comparisons never round.
int CompareTimes(const Time& a, const Time& b) {
  double l = double(b.GetDenominator()) * a.GetNumerator();
  double r = double(a.GetDenominator()) * b.GetNumerator();
  return l < r ? -1 : (l > r ? 1 : 0);
}

}  // namespace

int32_t Time::Equal(const Time& a, const Time& b) { return CompareTimes(a, b) == 0; }
int32_t Time::NotEqual(const Time& a, const Time& b) { return CompareTimes(a, b) != 0; }
int32_t Time::Less(const Time& a, const Time& b) { return CompareTimes(a, b) < 0; }
int32_t Time::LessEqual(const Time& a, const Time& b) { return CompareTimes(a, b) <= 0; }
int32_t Time::GreaterEqual(const Time& a, const Time& b) { return CompareTimes(a, b) >= 0; }
int32_t Time::Greater(const Time& a, const Time& b) { return CompareTimes(a, b) > 0; }

}  // namespace vorlan
