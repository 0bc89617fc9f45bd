#pragma once
// A point in time as a reduced fraction of two whole numbers held in floats, so
// that frame times at any rate (1/30, 7/25) are exact and equal instants have equal
// representations. The denominator is kept positive; a part below 0.001 in
// magnitude makes the time 0/1.
#include <cstdint>

namespace vorlan {

class Time {
 public:
  // 0/1.
  Time() = default;

  // Each part rounded down to a whole number, then reduced. Parts that are not
  // finite, or whose fraction does not fit in floats, give 0/1.
  Time& Set(double numerator, double denominator);
  // Millisecond resolution, halves rounded up.
  Time& SetSeconds(double seconds);
  // Seconds.
  float Get() const { return numerator_ / denominator_; }
  float GetNumerator() const { return numerator_; }
  float GetDenominator() const { return denominator_; }
  // The frame that holds this time, truncated toward zero.
  int32_t GetFrame(double fps) const;
  // Snaps down to the start of its frame.
  void Quantize(double fps);
  // Divides out the greatest common divisor and moves the sign into the numerator.
  void Reduce();

  // out = a op b, exact while the reduced result fits; out may be a or b.
  static Time& Add(Time& out, const Time& a, const Time& b);
  static Time& Sub(Time& out, const Time& a, const Time& b);
  static Time& Mul(Time& out, const Time& a, const Time& b);
  // A division by a zero time gives 0/1.
  static Time& Div(Time& out, const Time& a, const Time& b);

  // 1 or 0.
  static int32_t Equal(const Time& a, const Time& b);
  static int32_t NotEqual(const Time& a, const Time& b);
  static int32_t Less(const Time& a, const Time& b);
  static int32_t LessEqual(const Time& a, const Time& b);
  static int32_t GreaterEqual(const Time& a, const Time& b);
  static int32_t Greater(const Time& a, const Time& b);

 private:
  float numerator_ = 0.0f;
  float denominator_ = 1.0f;
};

static_assert(sizeof(Time) == 8, "Time is two packed floats");

}  // namespace vorlan
