#pragma once
// What the Time Manager does to the animation without its window: recording the
// active object's position, scale and direction as keys at the document time, and
// finding the neighbouring key times for the key jump.
#include <cstdint>

#include "scene/time.h"

namespace vorlan {

class Document;
class SceneObject;
class Sequence;
class Track;
struct Vector;

// The channels the check boxes select, and whether the subtree is recorded.
struct RecordChannels {
  int32_t position = 1;
  int32_t scale = 1;
  int32_t direction = 1;
  int32_t children = 0;
};

// The object's first track of the type, or null.
Track* FindFirstTrackOfType(SceneObject* object, int32_t type);
// The first sequence of that track with start <= t <= end (repetitions do not
// count); null when there is none.
Sequence* FindSequenceAt(SceneObject* object, const Time& t, int32_t type);
// The free range around t between the track's sequences, one frame away from
// each; 0 when t lies within a sequence or one of its repetitions.
int32_t FindFreeSequenceRange(SceneObject* object, const Time& t, int32_t type, Time* start, Time* end);
// A new sequence over the free range around t (grown in 5 s steps to reach t),
// in a new track when the object has none of the type; null when t is taken or
// an allocation fails.
Sequence* CreateRecordSequence(SceneObject* object, int32_t type, const Time& t);
// Sets or adds the key at the document time holding value and gives it and its
// neighbours automatic tangents; 0 when nothing was recorded.
int32_t RecordPSRKey(SceneObject* object, int32_t type, const Vector& value);
void RecordObjectKeys(Document* document, SceneObject* object, const RecordChannels& channels);
// The object and all its descendants.
void RecordTreeKeys(Document* document, SceneObject* object, const RecordChannels& channels);
// Records the active object (with its subtree under one undo step when children
// are selected); 1 when keys were recorded, 0 without an active object.
int32_t RecordKeys(Document* document, const RecordChannels& channels);

// Narrows best to the exact time of a key of the sequence whose frame lies after
// (forward) or before the current frame and nearer than best's.
void FindNearestKeyTime(Document* document, Sequence* sequence, Time* best, const Time& current, int32_t forward);
// The time of the next (or previous) key of the active object's position, scale
// and direction tracks into target; 1 when there is one.
int32_t JumpToKey(Document* document, int32_t forward, Time* target);

}  // namespace vorlan
