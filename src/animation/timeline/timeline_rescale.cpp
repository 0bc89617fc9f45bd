/*
 * Scales the times of keys and sequences about an origin and can tell beforehand whether keys
 * would fall together. Calls go down from tree to object to track to sequence, where the times are
 * changed. The track level then goes over its sequences once more and pushes apart those that
 * touch. The checking functions take the same path without changing anything and stop at the first
 * merge found.
 */
#include "animation/timeline/timeline_rescale.h"

#include <algorithm>

#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/time.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {

// (t - o) x f + o in exact time arithmetic.
Time Scaled(const Time& t, const Time& factor, const Time& origin) {
  // One Time serves as operand and result, so the order of the three steps matters. With t = 4,
  // factor 1.5 and origin 2 it holds 2, then 3, then 5.
  Time out;
  Time::Sub(out, t, origin);
  Time::Mul(out, out, factor);
  return Time::Add(out, out, origin);
}

// The factor becomes a Time of that many seconds, so that it can be multiplied with Time::Mul
// instead of in floating point.
Time FactorTime(float factor) {
  Time f;
  return f.SetSeconds(double(factor));
}

Time ScaledFrame(const Time& t, const Time& factor, const Time& origin, int32_t fps) {
  Time out = Scaled(t, factor, origin);
  // A rate below 1 is treated as 1, so the frame grid is valid even without a usable rate.
  out.Quantize(double(std::max(fps, 1)));
  return out;
}

// Keys before the sequence's start move up to it, a frame apart, so that none
// is lost; the end follows the last key.
void MoveKeysToStart(Sequence* sequence, const Time& frame) {
  Time earliest = sequence->GetStart();
  // Relies on the keys being in time order, as it stops at the first one that is late enough. With
  // a start at frame 10, keys at 7, 8 and 11 go to 10, 11 and 12.
  for (Key* key = sequence->GetFirstKey(); key && Time::Less(key->GetTime(), earliest); key = key->GetNext()) {
    key->SetTime(earliest);
    Time::Add(earliest, earliest, frame);
  }
  Time last;
  // GetLastKeyTime fills last within the condition, before SetEnd uses it.
  if (Time::Less(sequence->GetEnd(), sequence->GetLastKeyTime(last))) sequence->SetEnd(last);
}

// Rounding down to frames (and the pass frame of a repeating sequence, which
// does not shrink) can bring a sequence onto its predecessor's last frame: it
// then starts one frame later, so that the track keeps its sequences apart.
void KeepSequencesApart(Track* track) {
  Document* document = track->GetDocument();
  const int32_t fps = document ? document->GetFps() : 0;
  // Without a document or a positive rate there is no frame length to move by.
  if (fps <= 0) return;
  Time frame;
  frame.Set(1, fps);
  for (Sequence* s = track->GetFirstSequence(); s && s->GetNext(); s = s->GetNext()) {
    Sequence* next = s->GetNext();
    Time start;
    s->GetTotalEnd(start, fps);
    // A start equal to the predecessor's total end still counts as touching: with a total end at
    // frame 12, the next sequence moves from 12 to 13. The loop then compares the moved sequence
    // with its own successor, so a push carries on down the track.
    if (Time::Greater(next->GetStart(), start)) continue;
    Time::Add(start, start, frame);
    next->SetStart(start);
    // Keeps the end from lying before the new start; MoveKeysToStart may extend it further.
    if (Time::Less(next->GetEnd(), start)) next->SetEnd(start);
    MoveKeysToStart(next, frame);
  }
}

}  // namespace

void RescaleSequence(Sequence* sequence, float factor, const Time& origin) {
  if (!sequence) return;
  const Time f = FactorTime(factor);
  // All keys are scaled before any are compared, since a scaled key and an unscaled neighbour
  // could match by chance.
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) key->SetTime(Scaled(key->GetTime(), f, origin));
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
    // Stays on the same key until its successor differs, so a run of equal times shrinks to its
    // first key. The successor is fetched anew after each deletion.
    while (Key* next = key->GetNext()) {
      if (!Time::Equal(next->GetTime(), key->GetTime())) break;
      next->Delete(1);
    }
  }
  sequence->SetStart(Scaled(sequence->GetStart(), f, origin));
  sequence->SetEnd(Scaled(sequence->GetEnd(), f, origin));
}

void RescaleTrack(Track* track, float factor) {
  const Time origin;
  for (Sequence* s = track ? track->GetFirstSequence() : nullptr; s; s = s->GetNext()) {
    RescaleSequence(s, factor, origin);
  }
  // Runs after every sequence is scaled; earlier, it would compare new times with old ones.
  if (track) KeepSequencesApart(track);
}

void RescaleObject(SceneObject* object, float factor) {
  for (Track* track = object ? object->GetFirstTrack() : nullptr; track; track = track->GetNext()) {
    RescaleTrack(track, factor);
  }
}

void RescaleObjectTree(SceneObject* first, float factor) {
  // The loop covers the siblings and the recursion their children, so the call depth follows the
  // depth of the tree.
  for (SceneObject* object = first; object; object = object->GetNext()) {
    RescaleObject(object, factor);
    RescaleObjectTree(object->GetDown(), factor);
  }
}

int32_t RescaleMergesKeys(Sequence* sequence, float factor, const Time& origin, int32_t fps) {
  if (!sequence) return 0;
  const Time f = FactorTime(factor);
  Key* key = sequence->GetFirstKey();
  if (!key) return 0;
  // Comparing neighbours is enough for keys in time order. Keys on frames 4 and 5 with factor 0.5
  // and origin 0 become 2 and 2.5, both frame 2 after rounding, and the result is 1. A sequence
  // with fewer than two keys gives 0.
  Time previous = ScaledFrame(key->GetTime(), f, origin, fps);
  for (key = key->GetNext(); key; key = key->GetNext()) {
    const Time current = ScaledFrame(key->GetTime(), f, origin, fps);
    if (Time::Equal(current, previous)) return 1;
    previous = current;
  }
  return 0;
}

int32_t RescaleMergesKeysInTrack(Track* track, float factor, int32_t fps) {
  const Time origin;
  for (Sequence* s = track ? track->GetFirstSequence() : nullptr; s; s = s->GetNext()) {
    if (RescaleMergesKeys(s, factor, origin, fps)) return 1;
  }
  return 0;
}

int32_t RescaleMergesKeysInObject(SceneObject* object, float factor, int32_t fps) {
  for (Track* track = object ? object->GetFirstTrack() : nullptr; track; track = track->GetNext()) {
    if (RescaleMergesKeysInTrack(track, factor, fps)) return 1;
  }
  return 0;
}

int32_t RescaleMergesKeysInTree(SceneObject* first, float factor, int32_t fps) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (RescaleMergesKeysInObject(object, factor, fps) || RescaleMergesKeysInTree(object->GetDown(), factor, fps)) {
      return 1;
    }
  }
  return 0;
}

}  // namespace vorlan
