#pragma once
// The position, scale and direction tracks (5202-5204) with their sequences and
// keys. They move an object's three basic channels; their keys carry a value with
// two tangents and are evaluated as Hermite curves, re-timed so that a sequence's
// time curve acts on the travelled path rather than on the time.
#include <cstdint>

#include "animation/track_family.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {

struct Vector;

// What the three tracks share; they differ in the channel they write.
class PSRTrack : public Track {
 public:
  // Evaluates at the document time and writes the value to the object's channel.
  void Animate(Document* document, SceneObject* object, const Time& time) override;
  int32_t GetBaseType() override;
  int32_t GetSequenceType() override;
  int32_t GetKeyType() override;
  int32_t GetPass() override;
  int32_t HasPSRKeys() override;
  // Three reals: the Hermite value at the path-length re-timed local time.
  int32_t EvaluateSequence(Sequence* sequence, const Time& time, float* out) override;

 protected:
  virtual void Apply(SceneObject* object, const Vector& value) = 0;
};

class PositionTrack : public PSRTrack {
 public:
  void GetName(char* buffer) override;
  int32_t GetType() override;
  int32_t MovesPosition() override;

 protected:
  void Apply(SceneObject* object, const Vector& value) override;
};

class ScaleTrack : public PSRTrack {
 public:
  void GetName(char* buffer) override;
  int32_t GetType() override;
  int32_t MovesScale() override;

 protected:
  void Apply(SceneObject* object, const Vector& value) override;
};

class DirectionTrack : public PSRTrack {
 public:
  void GetName(char* buffer) override;
  int32_t GetType() override;
  int32_t MovesRotation() override;

 protected:
  void Apply(SceneObject* object, const Vector& value) override;
};

class PositionSequence : public TypedSequence<TRACK_POSITION> {};
class ScaleSequence : public TypedSequence<TRACK_SCALE> {};
class DirectionSequence : public TypedSequence<TRACK_DIRECTION> {};

// Key of one of the three tracks; records the channel it belongs to.
class PSRChannelKey : public PSRKey {
 public:
  int32_t GetType() override;
  // The values and tangents dialog on copies of the three vectors, which go back
  // on OK only; 0 without a document or without the dialog.
  int32_t Edit(DialogWindow* window) override;
  // The owning object's channel becomes the value; the tangents stay. 0 without
  // an object.
  int32_t SetFromObject() override;

 protected:
  virtual const Vector& Channel(SceneObject* object) = 0;
};

// The values and tangents dialog (mode 0 position, 1 scale, 2 direction); 1 when
// confirmed. The managers install it at start-up, since animation sits below them.
using ValuesTangentsDialog = int32_t (*)(Document* document, DialogWindow* parent, Vector* value, Vector* left,
                                         Vector* right, int32_t mode);
// Installs the dialog (null removes it); answers the one installed before.
ValuesTangentsDialog SetValuesTangentsDialog(ValuesTangentsDialog dialog);

class PositionKey : public PSRChannelKey {
 public:
  int32_t GetTrackType() override;

 protected:
  const Vector& Channel(SceneObject* object) override;
};

class ScaleKey : public PSRChannelKey {
 public:
  // Value (1, 1, 1): a new scale key leaves the object's size.
  ScaleKey();
  int32_t GetTrackType() override;

 protected:
  const Vector& Channel(SceneObject* object) override;
};

class DirectionKey : public PSRChannelKey {
 public:
  int32_t GetTrackType() override;

 protected:
  const Vector& Channel(SceneObject* object) override;
};

// The local time of a position, scale or direction sequence re-timed so that its
// time curve gives the fraction of the path travelled; t itself without a curve.
Time MapTimeToPathLength(Track* track, Sequence* sequence, const Time& t);
// The length of the sequence's path as the re-timing samples it; 0 without two
// keys in a document.
float GetPathLength(Sequence* sequence);
// Curve evaluations the path sampling made on this thread: the work that the
// growth tests count.
int64_t PathSamplesTaken();
// Kept paths whose keys were compared with the sequence's, after an edit
// anywhere might have changed them.
int64_t PathInputChecks();

}  // namespace vorlan
