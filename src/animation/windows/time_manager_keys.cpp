/*
 * Records an object's position, scale and direction as keys at the document time, and finds the
 * neighbouring keys to jump to. Recording goes from RecordKeys, which opens the undo step, through
 * the object or its subtree to RecordPSRKey for each chosen channel. That function uses the
 * sequence covering the time or has one made in the free range around it, then sets the key and
 * renews the tangents. Jumping scans the keys of the active object's tracks and changes nothing in
 * the document.
 */
#include "animation/windows/time_manager_keys.h"

#include "platform/math/vector.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

// Without a document the rate falls back to 1, so a frame is then one second long.
Time OneFrame(Document* document) {
  Time frame;
  frame.Set(1.0, document ? document->GetFps() : 1);
  return frame;
}

Time Seconds(double seconds) {
  Time t;
  t.Set(seconds, 1.0);
  return t;
}

Time DocumentLength(Document* document) {
  Time length;
  if (document) document->GetMaxTime(length, 0);
  return length;
}

}  // namespace

Track* FindFirstTrackOfType(SceneObject* object, int32_t type) {
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    if (track->GetType() == type) return track;
  }
  return nullptr;
}

// Tests the sequence's own start and end, both inclusive, while FindFreeSequenceRange tests the
// end with its repetitions. A time inside a repetition is therefore neither found here nor free
// there.
Sequence* FindSequenceAt(SceneObject* object, const Time& t, int32_t type) {
  Track* track = FindFirstTrackOfType(object, type);
  if (!track) return nullptr;
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
    if (Time::LessEqual(s->GetStart(), t) && Time::LessEqual(t, s->GetEnd())) return s;
  }
  return nullptr;
}

// Starts with the whole document and lets each sequence pull in the side it lies on. With
// sequences 10..20, repeated up to 31, and 40..50, time 35 narrows the range to 31..40 and the
// frame gaps make it 32..39.
int32_t FindFreeSequenceRange(SceneObject* object, const Time& t, int32_t type, Time* start, Time* end) {
  Document* document = object->GetDocument();
  const Time length = DocumentLength(document);
  *start = Time();
  *end = length;
  if (Track* track = FindFirstTrackOfType(object, type)) {
    for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
      Time totalEnd;
      s->GetTotalEnd(totalEnd);
      if (Time::LessEqual(s->GetStart(), t) && Time::LessEqual(t, totalEnd)) return 0;
      if (Time::Less(totalEnd, t) && Time::Greater(totalEnd, *start)) *start = totalEnd;
      if (Time::Greater(s->GetStart(), t) && Time::Less(s->GetStart(), *end)) *end = s->GetStart();
    }
  }
  const Time frame = OneFrame(document);
  // A range squeezed to nothing at the document's end still needs room to record.
  if (Time::Equal(*start, *end) && Time::Equal(*start, length)) Time::Add(*end, *end, Seconds(5));
  // A start of 0 has no sequence to keep away from, so it gets no gap.
  if (Time::Greater(*start, Time())) Time::Add(*start, *start, frame);
  // The end is moved only when a sequence set it. An end of one frame or less stays, since taking
  // a frame off would leave no positive end.
  if (Time::Less(*end, length) && Time::Greater(*end, frame)) Time::Sub(*end, *end, frame);
  return 1;
}

// The free range may stop before t when t lies past the document's end. For a free end of 175 and
// t at 200, in frames at 25 fps, one step of 125 makes the end 300.
Sequence* CreateRecordSequence(SceneObject* object, int32_t type, const Time& t) {
  Time start, end;
  if (!FindFreeSequenceRange(object, t, type, &start, &end)) return nullptr;
  Track* track = FindFirstTrackOfType(object, type);
  if (!track) {
    track = AllocTrack(type);
    if (!track) return nullptr;
    object->InsertTrack(track, 0);
  }
  while (Time::Greater(t, end)) Time::Add(end, end, Seconds(5));
  Sequence* sequence = AllocSequence(track);
  if (!sequence) return nullptr;
  sequence->SetStart(start);
  sequence->SetEnd(end);
  if (!track->InsertSequence(sequence)) {
    // The track did not take the sequence, so it is still owned here.
    delete sequence;
    return nullptr;
  }
  return sequence;
}

int32_t RecordPSRKey(SceneObject* object, int32_t type, const Vector& value) {
  Document* document = object->GetDocument();
  if (!document) return 0;
  const Time t = document->GetTime();
  Sequence* sequence = FindSequenceAt(object, t, type);
  // CreateRecordSequence returns null when t lies in a repetition, and the channel is then left as
  // it was.
  if (!sequence) sequence = CreateRecordSequence(object, type, t);
  if (!sequence) return 0;

  Key* key = sequence->FindKeyAt(t);
  if (key) {
    key->SetTime(t);
    // Only the value is replaced in an existing key, so recording twice at one time adds no second
    // key.
    if (PSRKeyData* data = PSRKeyData::Of(key)) data->value = value;
  } else {
    key = AllocKey(sequence->GetTrack());
    if (!key) return 0;
    key->SetTime(t);
    if (!sequence->InsertKey(key)) {
      delete key;
      return 0;
    }
    key->SetFromObject();
    // Overwrites the value with the one passed in and starts both tangents at zero; the update
    // below then works them out from the neighbours.
    if (PSRKeyData* data = PSRKeyData::Of(key)) *data = PSRKeyData{value, Vector(), Vector()};
  }
  UpdateKeyTangentsAround(sequence, key);
  return 1;
}

// The results of the single channels are dropped, so one that cannot be recorded does not hold up
// the others.
void RecordObjectKeys(Document*, SceneObject* object, const RecordChannels& channels) {
  if (channels.position) RecordPSRKey(object, TRACK_POSITION, object->GetPosition());
  if (channels.scale) RecordPSRKey(object, TRACK_SCALE, object->GetScale());
  if (channels.direction) RecordPSRKey(object, TRACK_DIRECTION, object->GetRotation());
}

void RecordTreeKeys(Document* document, SceneObject* object, const RecordChannels& channels) {
  RecordObjectKeys(document, object, channels);
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    RecordTreeKeys(document, child, channels);
  }
}

int32_t RecordKeys(Document* document, const RecordChannels& channels) {
  if (!document) return 0;
  SceneObject* object = document->GetActiveObject();
  if (!object) return 0;
  const int32_t kind = channels.children ? UNDO_OBJECT_FULL_R : UNDO_OBJECT_FULL;
  // Has to come before any track or key is made, so that one undo takes all of them back. The kind
  // covers the subtree when children are recorded too.
  if (!document->GetUndoBuffer()->AddUndo(kind, object)) return 0;
  if (channels.children) {
    RecordTreeKeys(document, object, channels);
  } else {
    RecordObjectKeys(document, object, channels);
  }
  return 1;
}

// Compares whole frames, so a key on the current frame is never a target. Call it for one sequence
// after another with the same best, which then ends as the nearest over all of them.
void FindNearestKeyTime(Document* document, Sequence* sequence, Time* best, const Time& current, int32_t forward) {
  const double fps = document->GetFps();
  const int32_t currentFrame = current.GetFrame(fps);
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
    const int32_t frame = key->GetTime().GetFrame(fps);
    const int32_t bestFrame = best->GetFrame(fps);
    const bool nearer = forward ? (frame > currentFrame && frame < bestFrame)
                                : (frame < currentFrame && frame > bestFrame);
    if (nearer) *best = key->GetTime();
  }
}

int32_t JumpToKey(Document* document, int32_t forward, Time* target) {
  if (!document) return 0;
  SceneObject* object = document->GetActiveObject();
  if (!object) return 0;
  // Starting a million seconds away in the search direction lets a real key win. If best still
  // equals this value at the end, there was no key, and target stays untouched.
  const Time none = Seconds(forward ? 1000000.0 : -1000000.0);
  Time best = none;
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    if (!track->IsPSRTrack()) continue;
    for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
      FindNearestKeyTime(document, s, &best, document->GetTime(), forward);
    }
  }
  if (Time::Equal(best, none)) return 0;
  *target = best;
  return 1;
}

}  // namespace vorlan
