/*
 * Computes positions and unit tangents along a spline for a parameter t from 0 to 1.
 * PrepareSplineCurve gathers the points, type and cached arrays into a SplineCurve; CurvePos and
 * CurveTangent then limit t, find the segment and choose the formula for the type. GetSplinePos
 * and GetSplineTangent do both steps per call, so a caller taking many samples can prepare once
 * and use the curve functions. The prepared curve borrows the spline's arrays and must be made
 * again after the points or tags change.
 */
#include "geometry/spline/spline_eval.h"

#include <cmath>
#include <cstdint>

#include "geometry/spline/spline_curve.h"
#include "geometry/spline/spline_tags.h"
#include "scene/scene_object.h"
#include "scene/tags/tangent_tag.h"

namespace vorlan {

namespace {

// Largest single-precision parameters just below 1 at which an open curve ends.
constexpr float kLastPosParameter = 0.9999999f;
constexpr float kLastTangentParameter = 0.9999f;
// Half the width, in t, of the difference that gives the B-spline tangent.
constexpr float kBSplineTangentStep = 0.001f;

// Scripts pass t: below 0 and NaN become 0, so no negative index is formed.
float LimitParameter(float t, float endOfOpen, int32_t closed) {
  t = LimitUnit(t);
  // At t = 1 a closed curve is back at its start, while an open one must stay inside its last
  // segment.
  if (t >= 1.0f) return closed ? 0.0f : endOfOpen;
  return t;
}

// A place on the curve: the points i and j at the ends of a segment, and the fraction u of the way
// between them.
struct Segment {
  int32_t i = 0;
  int32_t j = 0;
  float u = 0.0f;
};

// Four points, open, t = 0.5: 3 segments give 1.5, so i = 1, j = 2 and u = 0.5. Closed, t = 0.9: 4
// segments give 3.6, so i = 3, u = 0.6 and j wraps to 0.
Segment FindSegment(const SplineCurve& c, float t) {
  Segment s;
  const float scaled = t * float(c.segments);
  s.i = int32_t(scaled);
  if (s.i > c.segments - 1) s.i = c.segments - 1;
  if (s.i < 0) s.i = 0;
  s.u = scaled - float(s.i);
  s.j = s.i + 1 > c.count - 1 ? 0 : s.i + 1;
  return s;
}

Vector Lerp(const Vector& a, const Vector& b, float u) {
  return Vector(a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), a.z + u * (b.z - a.z));
}

Vector Combine3(float wa, const Vector& a, float wb, const Vector& b, float wc, const Vector& c) {
  return Vector(wa * a.x + wb * b.x + wc * c.x, wa * a.y + wb * b.y + wc * c.y, wa * a.z + wb * b.z + wc * c.z);
}

Vector Chord(const SplineCurve& c, const Segment& s) {
  Vector d, out;
  VectorSub(d, c.points[s.j], c.points[s.i]);
  return Vector::Normalized(out, d);
}

// The three coordinate blocks of records follow one another.
int32_t RecordsPerBlock(const SplineCurve& c) {
  return c.type == SPL_CUBIC ? c.count + 1 : c.count + 5;
}

const float* RecordOf(const SplineCurve& c, int32_t coordinate, int32_t record) {
  // A record is four floats. For a cubic of 4 points a block has 5 records, so record 2 of y
  // starts at (1 * 5 + 2) * 4 = 28. The 64-bit product keeps large counts from overflowing.
  return c.coefficients + (int64_t(coordinate) * RecordsPerBlock(c) + record) * 4;
}

Vector PolynomialPos(const SplineCurve& c, const Segment& s) {
  float value[3];
  const float u = s.u;
  for (int32_t k = 0; k < 3; ++k) {
    if (c.type == SPL_CUBIC && c.closed) {
      // The closed cubic is stored in terms of u and u - 1, and its records are shifted by one:
      // segment i uses record i + 1, which still fits because a block has count + 1 records.
      const float* r = RecordOf(c, k, s.i + 1);
      const float w = u - 1.0f;
      value[k] = r[0] * w + r[1] * u + r[2] * u * u * u + r[3] * w * w * w;
    } else {
      const float* r = RecordOf(c, k, s.i);
      value[k] = r[0] + u * (r[1] + u * (r[2] + u * r[3]));
    }
  }
  return Vector(value[0], value[1], value[2]);
}

// Derivative by u, not by t. The missing factor, the number of segments, does not matter because
// CurveTangent normalizes the result.
Vector PolynomialDerivative(const SplineCurve& c, const Segment& s) {
  float value[3];
  const float u = s.u;
  for (int32_t k = 0; k < 3; ++k) {
    if (c.type == SPL_CUBIC && c.closed) {
      const float* r = RecordOf(c, k, s.i + 1);
      const float w = u - 1.0f;
      value[k] = r[0] + r[1] + 3.0f * r[2] * u * u + 3.0f * r[3] * w * w;
    } else {
      const float* r = RecordOf(c, k, s.i);
      value[k] = r[1] + 2.0f * r[2] * u + 3.0f * r[3] * u * u;
    }
  }
  return Vector(value[0], value[1], value[2]);
}

const Vector& PointAt(const SplineCurve& c, int32_t k) {
  // The remainder of a negative index is negative in C++, so -1 with 4 points stays -1 and becomes
  // 3 below. The count must not be zero.
  k %= c.count;
  return c.points[k < 0 ? k + c.count : k];
}

Vector ClosedBSplinePos(const SplineCurve& c, float t) {
  float offset = c.coefficients[0];
  // Written as a negated range test so that NaN also falls back to 0. The bound also keeps the
  // loop below to a few turns.
  if (!(offset >= 0.0f && offset <= 1.0f)) offset = 0.0f;
  const float n = float(c.count);
  // With 4 points, t = 0 and offset 0, e is 1.5, so f = 1 and u = 0.5: points 3, 0 and 1 get the
  // weights 0.125, 0.75 and 0.125.
  float e = n * (t + offset) + 1.5f;
  while (e >= n) e -= n;
  int32_t f = int32_t(e);
  if (f > c.count - 1) f = c.count - 1;
  const float u = e - float(f);
  return Combine3((1.0f - u) * (1.0f - u) / 2.0f, PointAt(c, f - 2), 0.5f + u - u * u, PointAt(c, f - 1),
                  u * u / 2.0f, PointAt(c, f));
}

Vector OpenBSplinePos(const SplineCurve& c, float t) {
  const int32_t n = c.count;
  const Vector* p = c.points;
  const float e = float(n - 2) * t;
  if (n == 3) return Combine3((1.0f - e) * (1.0f - e), p[0], 2.0f * e * (1.0f - e), p[1], e * e, p[2]);
  // The first and last spans have weights of their own, so that the open curve starts on the first
  // point and runs to the last. With 5 points and t = 0.5, e is 1.5, and the middle form weights
  // points 1, 2 and 3 by 0.125, 0.75 and 0.125.
  if (e < 1.0f) {
    const float u = e;
    return Combine3((1.0f - u) * (1.0f - u), p[0], 2.0f * u - 1.5f * u * u, p[1], u * u / 2.0f, p[2]);
  }
  if (e >= float(n - 3)) {
    const float u = e - float(n - 3);
    const float w = 1.0f - u;
    return Combine3(w * w / 2.0f, p[n - 3], 2.0f * w - 1.5f * w * w, p[n - 2], u * u, p[n - 1]);
  }
  int32_t k = int32_t(e);
  if (k > n - 4) k = n - 4;
  const float u = e - float(k);
  return Combine3((1.0f - u) * (1.0f - u) / 2.0f, p[k], 0.5f + u - u * u, p[k + 1], u * u / 2.0f, p[k + 2]);
}

// A stored tangent is a quarter of the derivative per segment.
Vector HermitePos(const SplineCurve& c, const Segment& s) {
  const float u = s.u, u2 = u * u, u3 = u2 * u;
  const float h00 = 1.0f - 3.0f * u2 + 2.0f * u3;
  const float h01 = 3.0f * u2 - 2.0f * u3;
  const float h10 = u3 - 2.0f * u2 + u;
  const float h11 = u3 - u2;
  const Vector& a = c.points[s.i];
  const Vector& b = c.points[s.j];
  const Vector& r = c.tangents[s.i].right;
  const Vector& l = c.tangents[s.j].left;
  // The left tangent points backwards along the curve, hence the minus sign.
  return Vector(h00 * a.x + h01 * b.x + 4.0f * (h10 * r.x - h11 * l.x),
                h00 * a.y + h01 * b.y + 4.0f * (h10 * r.y - h11 * l.y),
                h00 * a.z + h01 * b.z + 4.0f * (h10 * r.z - h11 * l.z));
}

Vector HermiteDerivative(const SplineCurve& c, const Segment& s) {
  const float u = s.u;
  // At u = 0 only 4 * right remains and at u = 1 only -4 * left, so a zero tangent gives a zero
  // derivative at that end.
  const float g0 = 6.0f * u * u - 6.0f * u;
  const float g1 = 4.0f * (3.0f * u * u - 4.0f * u + 1.0f);
  const float g2 = -4.0f * (3.0f * u * u - 2.0f * u);
  const Vector& a = c.points[s.i];
  const Vector& b = c.points[s.j];
  const Vector& r = c.tangents[s.i].right;
  const Vector& l = c.tangents[s.j].left;
  return Vector(g0 * (a.x - b.x) + g1 * r.x + g2 * l.x, g0 * (a.y - b.y) + g1 * r.y + g2 * l.y,
                g0 * (a.z - b.z) + g1 * r.z + g2 * l.z);
}

}  // namespace

int32_t SegmentCount(int32_t count, int32_t closed) {
  if (count <= 0) return 0;
  return closed ? count : count - 1;
}

// Counts the floats of one coordinate block. RecordOf reaches over three such blocks, and a closed
// B-spline keeps just its parameter offset.
int64_t CoefficientElementCount(int32_t type, int32_t count, int32_t closed) {
  switch (type) {
    case SPL_CUBIC:
      return (int64_t(count) + 1) * 4;
    case SPL_AKIMA:
      return (int64_t(count) + 5) * 4;
    case SPL_BSPLINE:
      return closed ? 1 : 0;
    default:
      return 0;
  }
}

// Leaves coefficients or tangents null when the tag is absent or its count does not fit the
// points, so the evaluators never index a stale array. A null spline gives an empty curve and the
// answer 0.
int32_t PrepareSplineCurve(SceneObject* spline, SplineCurve* c) {
  *c = SplineCurve{};
  if (!spline) return 0;
  c->points = spline->GetPoints();
  c->count = c->points ? spline->GetPointCount() : 0;
  if (c->count < 0) c->count = 0;
  c->type = GetSplineType(spline);
  c->closed = IsSplineClosed(spline);
  c->segments = SegmentCount(c->count, c->closed);
  const int64_t needed = CoefficientElementCount(c->type, c->count, c->closed);
  if (needed > 0) {
    Tag* tag = spline->GetTag(TAG_SPLINE_COEFFICIENT);
    if (tag && tag->GetCount() == needed) c->coefficients = static_cast<const float*>(tag->GetData());
  }
  if (c->type == SPL_HERMITE) {
    Tag* tag = spline->GetTag(TAG_TANGENT);
    if (tag && tag->GetCount() == c->count) c->tangents = static_cast<const Tangent*>(tag->GetData());
  }
  return 1;
}

// Without usable coefficients the curve falls back to straight lines between the points, but a
// Hermite curve without tangents gives the zero vector.
Vector CurvePos(const SplineCurve& c, float t) {
  if (c.count <= 0) return Vector();
  if (c.count == 1) return c.points[0];
  t = LimitParameter(t, kLastPosParameter, c.closed);
  const Segment s = FindSegment(c, t);
  switch (c.type) {
    case SPL_CUBIC:
    case SPL_AKIMA:
      if (c.coefficients) return PolynomialPos(c, s);
      break;
    case SPL_BSPLINE:
      if (!c.closed) return OpenBSplinePos(c, t);
      if (c.coefficients) return ClosedBSplinePos(c, t);
      break;
    case SPL_HERMITE:
      return c.tangents ? HermitePos(c, s) : Vector();
    default:
      break;
  }
  return Lerp(c.points[s.i], c.points[s.j], s.u);
}

Vector CurveTangent(const SplineCurve& c, float t) {
  if (c.count < 2) return Vector();
  t = LimitParameter(t, kLastTangentParameter, c.closed);
  const Segment s = FindSegment(c, t);
  Vector out;
  switch (c.type) {
    case SPL_CUBIC:
    case SPL_AKIMA:
      if (c.coefficients) return Vector::Normalized(out, PolynomialDerivative(c, s));
      break;
    case SPL_BSPLINE:
      if (!c.closed || c.coefficients) {
        const float before = t - kBSplineTangentStep;
        Vector d;
        // CurvePos limits the upper parameter itself, so past 1 an open curve stops at its end and
        // a closed one goes on from its start. The lower one is held at 0, which makes the
        // difference one-sided there.
        VectorSub(d, CurvePos(c, t + kBSplineTangentStep), CurvePos(c, before <= 0.0f ? 0.0f : before));
        return Vector::Normalized(out, d);
      }
      break;
    case SPL_HERMITE: {
      if (!c.tangents) return Vector();
      Vector::Normalized(out, HermiteDerivative(c, s));
      // A zero tangent at the end of a segment leaves no direction, so the line between its two
      // points is used.
      return IsZeroVector(out) ? Chord(c, s) : out;
    }
    default:
      break;
  }
  return Chord(c, s);
}

Vector GetSplinePos(SceneObject* spline, float t) {
  SplineCurve c;
  // The result can be ignored, because a null spline leaves a count of 0 and CurvePos then returns
  // the zero vector.
  PrepareSplineCurve(spline, &c);
  return CurvePos(c, t);
}

Vector& GetSplinePos(Vector& out, SceneObject* spline, float t) {
  out = GetSplinePos(spline, t);
  return out;
}

Vector GetSplineTangent(SceneObject* spline, float t) {
  SplineCurve c;
  PrepareSplineCurve(spline, &c);
  return CurveTangent(c, t);
}

Vector& GetSplineTangent(Vector& out, SceneObject* spline, float t) {
  out = GetSplineTangent(spline, t);
  return out;
}

float SplinePointDistance(const Vector& a, const Vector& b) {
  Vector d;
  return Vector::Length(VectorSub(d, a, b));
}

}  // namespace vorlan
