#include "platform/math/rotation.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace vorlan {

namespace {

// The constants keep the exact float values that stored angles were made with:
// pi/2 is one unit below the nearest float.
const float kHalfPi = std::bit_cast<float>(uint32_t(0x3FC90FDA));
const float kMinusHalfPi = std::bit_cast<float>(uint32_t(0xBFC90FDA));
constexpr float kPi = 3.1415927f;
constexpr float kTwoPiFloat = 6.2831855f;
constexpr double kTwoPi = 6.28318530718;
constexpr float kInvTwoPi = 0.15915494f;
// Below this horizontal length a direction points straight up or down.
constexpr float kVertical = 0.00001f;

float Asin1(float d) {
  if (d >= 1.0f) return kHalfPi;
  if (d <= -1.0f) return kMinusHalfPi;
  return std::asin(d);
}

float Acos1(float c) {
  if (c >= 1.0f) return 0.0f;
  if (c <= -1.0f) return kPi;
  return std::acos(c);
}

// Heading of a direction with horizontal length f >= kVertical: z forward is 0,
// turning towards -x is positive.
float HeadingOf(float x, float z, float f) {
  float d = x / f;
  return z > 0.0f ? -Asin1(d) : kPi + Asin1(d);
}

// Damaged axes (NaN from a file or a zero-length normalisation) must not spread
// NaN through a scene: such angles become 0.
Vector& Finite(Vector& v) {
  if (!std::isfinite(v.x)) v.x = 0.0f;
  if (!std::isfinite(v.y)) v.y = 0.0f;
  if (!std::isfinite(v.z)) v.z = 0.0f;
  return v;
}

// What the scalars of AxesToHpbPrecise keep: the vertical aim's pitch (float's
// kHalfPi, as stored angles have it), and the zero the bank's sums start from.
// From +0 a bank of a half turn comes out as +pi; from -0 a sum of one term is
// that term, the sign of a zero included, as saved float angles were made.
template <typename T>
struct PreciseScalar;
template <>
struct PreciseScalar<float> {
  static float QuarterTurn() { return kHalfPi; }
  static constexpr float kSumStart = -0.0f;
};
template <>
struct PreciseScalar<double> {
  static double QuarterTurn() { return 1.5707963267948966; }
  static constexpr double kSumStart = 0.0;
};

template <typename T, typename V>
T Dot(const V& a, const T e[3]) {
  return a.x * e[0] + a.y * e[1] + a.z * e[2];
}

template <typename T, typename V>
bool PreciseHpb(V& out, const V* first, const V* second, const V& third, T vertical) {
  const T level = std::sqrt(third.x * third.x + third.z * third.z);
  T h = 0, p;
  if (level >= vertical) {
    h = std::atan2(-third.x, third.z);
    p = std::atan2(third.y, level);
  } else {
    p = std::copysign(PreciseScalar<T>::QuarterTurn(), third.y);
  }
  // HpbToMatrix (h, p, 0)'s first two axes, each component as it computes it;
  // a bank turns them into cos b e1 - sin b e2 and sin b e1 + cos b e2.
  const T ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p);
  const T cb = 1, sb = 0;
  const T e1[3] = {ch * cb - sh * sp * sb, -cp * sb, sh * cb + ch * sp * sb};
  const T e2[3] = {ch * sb + sh * sp * cb, cp * cb, sh * sb - ch * sp * cb};
  T cosine = PreciseScalar<T>::kSumStart, sine = PreciseScalar<T>::kSumStart;
  if (first) cosine += Dot(*first, e1), sine -= Dot(*first, e2);
  if (second) cosine += Dot(*second, e2), sine += Dot(*second, e1);
  out = V{h, p, T(std::atan2(sine, cosine))};
  return std::fabs(cosine) + std::fabs(sine) > 0;
}

}  // namespace

Matrix& HpbToMatrix(Matrix& out, float h, float p, float b) {
  float ch = std::cos(h), sh = std::sin(h);
  float cp = std::cos(p), sp = std::sin(p);
  float cb = std::cos(b), sb = std::sin(b);
  out.offset = Vector();
  out.v1 = Vector(ch * cb - sh * sp * sb, -cp * sb, sh * cb + ch * sp * sb);
  out.v2 = Vector(ch * sb + sh * sp * cb, cp * cb, sh * sb - ch * sp * cb);
  out.v3 = Vector(-sh * cp, sp, ch * cp);
  return out;
}

Vector& VectorToHpb(Vector& out, float x, float y, float z) {
  float f = std::sqrt(x * x + z * z);
  if (f >= kVertical) {
    out = Vector(HeadingOf(x, z, f), std::atan(y / f), 0.0f);
  } else {
    out = Vector(0.0f, y > 0.0f ? kHalfPi : kMinusHalfPi, 0.0f);
  }
  return Finite(out);
}

Vector& AxesToHpb(Vector& out, float v1x, float v1y, float v1z, float, float, float,
                  float v3x, float v3y, float v3z) {
  Vector v1n;
  Vector::Normalized(v1n, Vector(v1x, v1y, v1z));
  float f = std::sqrt(v3x * v3x + v3z * v3z);
  float h, p, b;
  if (f >= kVertical) {
    h = HeadingOf(v3x, v3z, f);
    if (h < 0.0f) h += kTwoPiFloat;
    p = std::atan(v3y / f);
    // The bank is the angle between v1 and the heading's own x axis.
    b = Acos1(std::cos(h) * v1n.x + std::sin(h) * v1n.z);
    if (v1y > 0.0f) b = float(kTwoPi - b);
  } else {
    // The z axis points straight up or down: all the turn is in the bank.
    h = 0.0f;
    b = Acos1(v1n.x);
    if (v3y > 0.0f) {
      p = kHalfPi;
      if (v1z < 0.0f) b = float(kTwoPi - b);
    } else {
      p = kMinusHalfPi;
      if (v1z > 0.0f) b = float(kTwoPi - b);
    }
  }
  out = Vector(h, p, b);
  return Finite(out);
}

Vector& MatrixToHpb(Vector& out, const Matrix& m) {
  return AxesToHpb(out, m.v1.x, m.v1.y, m.v1.z, m.v2.x, m.v2.y, m.v2.z, m.v3.x, m.v3.y,
                   m.v3.z);
}

bool AxesToHpbPrecise(DVector& out, const DVector* first, const DVector* second,
                      const DVector& third, double vertical) {
  return PreciseHpb(out, first, second, third, vertical);
}

bool AxesToHpbPrecise(Vector& out, const Vector* first, const Vector* second,
                      const Vector& third, float vertical) {
  return PreciseHpb(out, first, second, third, vertical);
}

float WrapAngleNear(float reference, float angle) {
  float d = angle - reference;
  float turns = std::floor((d + kPi) * kInvTwoPi);
  return d - turns * kTwoPiFloat;
}

Vector& HpbNearest(Vector& out, const Vector& reference, const Vector& angles) {
  Vector direct(WrapAngleNear(reference.x, angles.x), WrapAngleNear(reference.y, angles.y),
                WrapAngleNear(reference.z, angles.z));
  Vector flipped(WrapAngleNear(reference.x, angles.x + kPi),
                 WrapAngleNear(reference.y, kPi - angles.y),
                 WrapAngleNear(reference.z, angles.z + kPi));
  float directChange = std::fabs(direct.x) + std::fabs(direct.y) + std::fabs(direct.z);
  float flippedChange = std::fabs(flipped.x) + std::fabs(flipped.y) + std::fabs(flipped.z);
  const Vector& d = flippedChange < directChange ? flipped : direct;
  out = Vector(reference.x + d.x, reference.y + d.y, reference.z + d.z);
  return out;
}

void MatrixToAxisAngle(const Matrix& m, Vector& axis, float& angle) {
  Vector x, y, z;
  Vector::Normalized(x, m.v1);
  Vector::Normalized(y, m.v2);
  Vector::Normalized(z, m.v3);
  float a = Acos1((x.x + y.y + z.z - 1.0f) * 0.5f);
  Vector u;
  Vector::Normalized(u, Vector(y.z - z.y, z.x - x.z, x.y - y.x));
  if (u.x == 0.0f && u.y == 0.0f && u.z == 0.0f) {
    axis = Vector(0.0f, 1.0f, 0.0f);
    angle = 0.0f;
    return;
  }
  axis = u;
  angle = std::isfinite(a) ? a : 0.0f;
}

Matrix& AxisAngleToMatrix(Matrix& out, float x, float y, float z, float angle) {
  Vector k;
  Vector::Normalized(k, Vector(x, y, z));
  if ((k.x == 0.0f && k.y == 0.0f && k.z == 0.0f) || !std::isfinite(angle)) {
    out.SetIdentity();
    return out;
  }
  // Rodrigues' formula: the same matrix as frame * RotY(angle) * frame^-1 for any
  // right-handed orthonormal frame whose second axis is k. MatrixRotY turns
  // opposite to the right-handed sense, hence the negated sine.
  float c = std::cos(angle), s = -std::sin(angle), t = 1.0f - c;
  out.offset = Vector();
  out.v1 = Vector(c + t * k.x * k.x, t * k.x * k.y + s * k.z, t * k.x * k.z - s * k.y);
  out.v2 = Vector(t * k.x * k.y - s * k.z, c + t * k.y * k.y, t * k.y * k.z + s * k.x);
  out.v3 = Vector(t * k.x * k.z + s * k.y, t * k.y * k.z - s * k.x, c + t * k.z * k.z);
  return out;
}

}  // namespace vorlan
