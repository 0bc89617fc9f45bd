// The evaluation chain of a track: from a document time to the value of its keys.
#include <cmath>
#include <initializer_list>

#include "platform/math/vector.h"
#include "scene/documents/document.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

// Keys this far from zero (or farther) are never found around a time.
constexpr double kSearchBound = 10000.0;
// Keys closer together than this (in seconds) blend as one.
constexpr float kMinKeyDistance = 0.001f;
// Tangents of position, scale and direction keys are stored at a quarter.
constexpr float kTangentScale = 4.0f;

// The two keys a time lies between, each taken at the time it stands for.
struct Segment {
  Key* a = nullptr;
  Key* b = nullptr;  // null: hold a's value
  Time aTime;
  Time bTime;
};

// One pass of the sequence including its closing frame.
Time& PassLength(Time& out, Sequence* sequence, int32_t fps) {
  Time frame;
  frame.Set(1, fps);
  Time::Sub(out, sequence->GetEnd(), sequence->GetStart());
  return Time::Add(out, out, frame);
}

// Before the first key of a soft sequence the last key of the previous pass
// leads in; after the last key the first key of the next pass follows (soft) or
// the last value holds.
Segment FindSegment(Sequence* sequence, const Time& t, const Time& pass) {
  Segment segment;
  Key* first = sequence->GetFirstKey();
  if (sequence->GetSoft() && Time::Less(t, first->GetTime())) {
    segment.a = sequence->GetLastKey();
    Time::Sub(segment.aTime, segment.a->GetTime(), pass);
    segment.b = first;
    segment.bTime = first->GetTime();
    return segment;
  }
  Key* a = sequence->FindKeyBefore(t, 0);
  if (!a) a = first;
  segment.a = a;
  segment.aTime = a->GetTime();
  if (a->GetNext()) {
    segment.b = a->GetNext();
    segment.bTime = segment.b->GetTime();
  } else if (sequence->GetSoft()) {
    segment.b = first;
    Time::Add(segment.bTime, first->GetTime(), pass);
  }
  return segment;
}

// Seconds between the keys and the position of t between them, 0..1.
void SegmentParameter(const Segment& segment, const Time& t, float* d, float* s) {
  Time span, offset;
  *d = Time::Sub(span, segment.bTime, segment.aTime).Get();
  *s = 0.0f;
  if (*d > kMinKeyDistance) {
    *s = Time::Sub(offset, t, segment.aTime).Get() / *d;
    *s = *s < 0.0f ? 0.0f : (*s > 1.0f ? 1.0f : *s);
  }
}

}  // namespace

Key* Track::Evaluate(const Time& time, float* out) {
  Document* document = GetDocument();
  if (!document) return nullptr;
  const int32_t fps = document->GetFps();
  Time t;
  ToLocalTime(t, time, fps, this);
  Sequence* nextSequence = nullptr;
  Sequence* previousSequence = nullptr;
  Key* next = nullptr;
  Key* previous = nullptr;
  FindKeysAround(this, t, &nextSequence, &previousSequence, &next, &previous);
  if (next && previous && nextSequence == previousSequence) {
    Sequence::ApplyTimeCurve(t, t, fps, nextSequence);
    return EvaluateSequence(nextSequence, t, out) ? previous : nullptr;
  }
  if (previous) {
    Sequence::ApplyTimeCurve(t, t, fps, previousSequence);
    if (Time::Greater(t, previousSequence->GetEnd())) t = previousSequence->GetEnd();
    return EvaluateSequence(previousSequence, t, out) ? previous : nullptr;
  }
  if (next) {
    Sequence::ApplyTimeCurve(t, t, fps, nextSequence);
    if (Time::Less(t, nextSequence->GetStart())) t = nextSequence->GetStart();
    return EvaluateSequence(nextSequence, t, out) ? next : nullptr;
  }
  return nullptr;
}

Time& Track::ToLocalTime(Time& out, const Time& time, int32_t fps, Track* track) {
  out = time;
  if (!track || fps <= 0) return out;
  Sequence* folding = nullptr;
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
    Time totalEnd;
    s->GetTotalEnd(totalEnd, fps);
    if (s->GetLoops() > 0 && Time::LessEqual(s->GetStart(), time) && Time::LessEqual(time, totalEnd)) folding = s;
  }
  if (!folding || !Time::Greater(time, folding->GetEnd())) return out;
  Time pass;
  PassLength(pass, folding, fps);
  pass.Quantize(fps);
  if (pass.Get() <= 0.0f) return out;
  // Subtract the whole number of passes at once, the fewest that bring the time to
  // the end or before it, counted exactly in integers: time = a/b, end = e/f,
  // pass = c/d. A float estimate of the count can be off by millions of passes.
  const double a = time.GetNumerator(), b = time.GetDenominator();
  const double e = folding->GetEnd().GetNumerator(), f = folding->GetEnd().GetDenominator();
  const double c = pass.GetNumerator(), d = pass.GetDenominator();
  constexpr double kExactLimit = 0x1p40;  // keeps every product below 2^127
  for (double v : {a, b, e, f, c, d}) {
    if (!(std::fabs(v) < kExactLimit)) return out;
  }
  __extension__ typedef __int128 Wide;
  const Wide over = (Wide(a) * Wide(f) - Wide(e) * Wide(b)) * Wide(d);  // (time - end) b f d
  const Wide perPass = Wide(b) * Wide(f) * Wide(c);                      // pass b f d
  Wide passes = (over + perPass - 1) / perPass;
  if (passes < 1) passes = 1;
  Wide numerator = Wide(a) * Wide(d) - passes * Wide(c) * Wide(b);
  Wide denominator = Wide(b) * Wide(d);
  Wide x = numerator < 0 ? -numerator : numerator, y = denominator;
  while (y != 0) {
    const Wide r = x % y;
    x = y;
    y = r;
  }
  if (x > 1) {
    numerator /= x;
    denominator /= x;
  }
  Time result;
  result.Set(double(numerator), double(denominator));
  out = result;
  return out;
}

void Track::FindKeysAround(Track* track, const Time& time, Sequence** nextSequence, Sequence** previousSequence,
                           Key** nextKey, Key** previousKey) {
  *nextSequence = *previousSequence = nullptr;
  *nextKey = *previousKey = nullptr;
  if (!track) return;
  Time nextBound, previousBound;
  nextBound.SetSeconds(kSearchBound);
  previousBound.SetSeconds(-kSearchBound);
  // The keys of a sequence are sorted by time: its candidates are the last key
  // at or before the time and the one after it.
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
    Key* previous = s->FindKeyBefore(time, 1);
    Key* next = previous ? previous->GetNext() : s->GetFirstKey();
    if (next && Time::Less(next->GetTime(), nextBound)) {
      *nextKey = next;
      *nextSequence = s;
      nextBound = next->GetTime();
    }
    if (previous && Time::Greater(previous->GetTime(), previousBound)) {
      *previousKey = previous;
      *previousSequence = s;
      previousBound = previous->GetTime();
    }
  }
}

int32_t Track::EvaluateKeys(Sequence* sequence, const Time& time, float* out) {
  Document* document = sequence ? sequence->GetDocument() : nullptr;
  Key* first = sequence ? sequence->GetFirstKey() : nullptr;
  if (!document || !first) return 0;
  Time pass;
  PassLength(pass, sequence, document->GetFps());
  int32_t n = first->GetValueCount();
  n = n < 0 ? 0 : (n > kMaxKeyValues ? kMaxKeyValues : n);
  if (!first->GetNext()) return first->GetValue(out, first->GetTime(), nullptr);
  const Segment segment = FindSegment(sequence, time, pass);
  if (!segment.b) return segment.a->GetValue(out, segment.a->GetTime(), nullptr);
  float a[kMaxKeyValues];
  float b[kMaxKeyValues];
  if (!segment.a->GetValue(a, segment.a->GetTime(), nullptr)) return 0;
  if (!segment.b->GetValue(b, segment.b->GetTime(), nullptr)) return 0;
  float d, s;
  SegmentParameter(segment, time, &d, &s);
  for (int32_t i = 0; i < n; ++i) out[i] = a[i] + s * (b[i] - a[i]);
  return 1;
}

Vector& Track::EvaluateVector(Vector& out, Sequence* sequence, const Time& time, int32_t derivative) {
  out = Vector();
  Document* document = sequence ? sequence->GetDocument() : nullptr;
  Key* first = sequence ? sequence->GetFirstKey() : nullptr;
  if (!document || !first) return out;
  Time pass;
  PassLength(pass, sequence, document->GetFps());
  const PSRKeyData* firstData = PSRKeyData::Of(static_cast<const Key*>(first));
  if (!first->GetNext()) {
    if (!derivative && firstData) out = firstData->value;
    return out;
  }
  const Segment segment = FindSegment(sequence, time, pass);
  const PSRKeyData* a = PSRKeyData::Of(static_cast<const Key*>(segment.a));
  const PSRKeyData* b = segment.b ? PSRKeyData::Of(static_cast<const Key*>(segment.b)) : nullptr;
  if (!a) return out;
  if (!b) {
    if (!derivative) out = a->value;
    return out;
  }
  float d, s;
  SegmentParameter(segment, time, &d, &s);
  const Vector& ra = a->right;
  const Vector& lb = b->left;
  const bool linear = ra.x == 0.0f && ra.y == 0.0f && ra.z == 0.0f && lb.x == 0.0f && lb.y == 0.0f && lb.z == 0.0f;
  const float s2 = s * s, s3 = s2 * s;
  float w[4];  // weights of A, B, RA, LB
  if (!derivative) {
    if (linear) {
      w[0] = 1.0f - s, w[1] = s, w[2] = 0.0f, w[3] = 0.0f;
    } else {
      const float h2 = 3.0f * s2 - 2.0f * s3;
      w[0] = 1.0f - h2, w[1] = h2, w[2] = kTangentScale * (s3 - 2.0f * s2 + s),
      w[3] = -kTangentScale * (s3 - s2);
    }
  } else {
    if (d <= kMinKeyDistance) return out;
    if (linear) {
      w[0] = -1.0f / d, w[1] = 1.0f / d, w[2] = 0.0f, w[3] = 0.0f;
    } else {
      const float h = 6.0f * (s2 - s);
      w[0] = h / d, w[1] = -h / d, w[2] = kTangentScale * (3.0f * s2 - 4.0f * s + 1.0f) / d,
      w[3] = -kTangentScale * (3.0f * s2 - 2.0f * s) / d;
    }
  }
  out.x = w[0] * a->value.x + w[1] * b->value.x + w[2] * ra.x + w[3] * lb.x;
  out.y = w[0] * a->value.y + w[1] * b->value.y + w[2] * ra.y + w[3] * lb.y;
  out.z = w[0] * a->value.z + w[1] * b->value.z + w[2] * ra.z + w[3] * lb.z;
  return out;
}

}  // namespace vorlan
