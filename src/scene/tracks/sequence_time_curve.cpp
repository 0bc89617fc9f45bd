// A sequence's time curve: cubic Hermite segments through the time keys, read as
// y(x); evaluating it means solving x(s) = f for the segment parameter first.
#include <cmath>

#include "platform/math/vector.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"

namespace vorlan {

namespace {

// Residual up to which a closed-form root is taken as it is; above it (rounding
// near a vanishing cubic term, or a curve with bad tangents) the root is bisected.
constexpr double kRootTolerance = 1e-7;
constexpr int kBisectionSteps = 60;

struct Cubic {
  double a3, a2, a1, a0;
  double At(double s) const { return ((a3 * s + a2) * s + a1) * s + a0; }
};

bool InUnit(double s) {
  return s >= 0.0 && s <= 1.0;
}

// Roots of a2 s^2 + a1 s + a0 in 0..1; -1 when there is none.
double SolveQuadratic(double a2, double a1, double a0) {
  if (a2 == 0.0) {
    if (a1 == 0.0) return -1.0;
    const double s = -a0 / a1;
    return InUnit(s) ? s : -1.0;
  }
  const double d = a1 * a1 - 4.0 * a2 * a0;
  if (d < 0.0) return -1.0;
  const double root = std::sqrt(d);
  const double s1 = (-a1 - root) / (2.0 * a2);
  const double s2 = (-a1 + root) / (2.0 * a2);
  if (InUnit(s1) && (!InUnit(s2) || s1 <= s2)) return s1;
  return InUnit(s2) ? s2 : -1.0;
}

// The closed form of the cubic: Cardano for one real root, the trigonometric
// form for three (the first in 0..1 wins); -1 when none lies in 0..1.
double SolveCubic(const Cubic& c) {
  const double b2 = c.a2 / c.a3, b1 = c.a1 / c.a3, b0 = c.a0 / c.a3;
  const double shift = b2 / 3.0;
  const double p = b1 - b2 * b2 / 3.0;
  const double q = b0 - b1 * b2 / 3.0 + 2.0 * b2 * b2 * b2 / 27.0;
  const double d = p * p * p / 27.0 + q * q / 4.0;
  if (d >= 0.0) {
    const double root = std::sqrt(d);
    const double s = std::cbrt(-q / 2.0 + root) + std::cbrt(-q / 2.0 - root) - shift;
    return InUnit(s) ? s : -1.0;
  }
  double argument = -(3.0 * std::sqrt(3.0) / 2.0) * q / std::pow(-p, 1.5);
  const double phi = argument >= 1.0 ? 0.0 : (argument <= -1.0 ? M_PI : std::acos(argument));
  const double r = 2.0 * std::sqrt(std::fabs(p) / 3.0);
  const double roots[3] = {r * std::cos(phi / 3.0) - shift, -r * std::cos((phi - M_PI) / 3.0) - shift,
                           -r * std::cos((phi + M_PI) / 3.0) - shift};
  for (double s : roots) {
    if (InUnit(s)) return s;
  }
  return -1.0;
}

// Bisection over 0..1; without a change of sign the nearer end.
double Bisect(const Cubic& c) {
  double lo = 0.0, hi = 1.0;
  double fLo = c.At(lo), fHi = c.At(hi);
  if ((fLo > 0.0) == (fHi > 0.0)) return std::fabs(fLo) <= std::fabs(fHi) ? 0.0 : 1.0;
  for (int i = 0; i < kBisectionSteps; ++i) {
    const double mid = 0.5 * (lo + hi);
    const double fMid = c.At(mid);
    if ((fMid > 0.0) == (fLo > 0.0)) {
      lo = mid;
      fLo = fMid;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

// The segment of the time curve that serves fraction f: its two keys.
bool FindSegment(const Key* first, float f, const PSRKeyData** p, const PSRKeyData** q) {
  if (!first || !first->GetNext()) return false;
  const Key* a = first;
  const Key* b = first->GetNext();
  while (b->GetNext() && PSRKeyData::Of(b)->value.x < f) {
    a = b;
    b = b->GetNext();
  }
  *p = PSRKeyData::Of(a);
  *q = PSRKeyData::Of(b);
  return *p && *q;
}

float Clamp01(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

}  // namespace

float Sequence::SolveTimeCurveParameter(float f, const Vector& p, const Vector& q, const Vector& pRight,
                                        float qLeftX) {
  f = Clamp01(f);
  if (f == p.x) return 0.0f;
  if (f == q.x) return 1.0f;
  const double m0 = pRight.x;
  const Cubic c{2.0 * p.x + m0 - 2.0 * q.x - qLeftX, 3.0 * q.x - 3.0 * p.x - 2.0 * m0 + qLeftX, m0,
                double(p.x) - f};
  double s = c.a3 != 0.0 ? SolveCubic(c) : SolveQuadratic(c.a2, c.a1, c.a0);
  if (!(InUnit(s) && std::fabs(c.At(s)) <= kRootTolerance)) s = Bisect(c);
  return static_cast<float>(s);
}

float Sequence::MapTimeCurve(float f) {
  const PSRKeyData* p = nullptr;
  const PSRKeyData* q = nullptr;
  if (!FindSegment(GetFirstTimeKey(), f, &p, &q)) return f;
  const float s = SolveTimeCurveParameter(f, p->value, q->value, p->right, q->left.x);
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = 3.0f * s2 - 2.0f * s3;
  const float h11 = s3 - s2;
  return Clamp01(h00 * p->value.y + h10 * p->right.y + h01 * q->value.y - h11 * q->left.y);
}

float Sequence::GetTimeCurveSlope(float f) {
  const PSRKeyData* p = nullptr;
  const PSRKeyData* q = nullptr;
  if (!FindSegment(GetFirstTimeKey(), f, &p, &q)) return 1.0f;
  const float s = SolveTimeCurveParameter(f, p->value, q->value, p->right, q->left.x);
  const float s2 = s * s;
  return (6.0f * s2 - 6.0f * s) * p->value.y + (3.0f * s2 - 4.0f * s + 1.0f) * p->right.y +
         (-6.0f * s2 + 6.0f * s) * q->value.y - (3.0f * s2 - 2.0f * s) * q->left.y;
}

Time& Sequence::ApplyTimeCurve(Time& out, const Time& t, int32_t, Sequence* sequence) {
  Time length;
  Time::Sub(length, sequence->GetEnd(), sequence->GetStart());
  if (sequence->GetTimeKeyCount() < 2 || length.Get() == 0.0f) {
    out = t;
    return out;
  }
  Time offset;
  Time::Sub(offset, t, sequence->GetStart());
  const float y = sequence->MapTimeCurve(offset.Get() / length.Get());
  Time fraction;
  fraction.Set(double(y) * 100000.0, 100000);
  Time::Mul(fraction, fraction, length);
  return Time::Add(out, sequence->GetStart(), fraction);
}

}  // namespace vorlan
