#pragma once
// Animates one channel of an object over time through its sequences. The concrete
// track classes (ids 5201-5227) derive from Track and are created by type id;
// their registry entry's pointer is a TrackAllocator. Operations that a concrete
// class must supply answer 0 and leave the developer text "Wrong track type".
// The evaluation chain turns a document time into a value: fold it into the first
// pass of a repeating sequence, find the keys around it, pass it through the
// sequence's time curve and interpolate the keys.
#include <cstdint>

#include "scene/list_node.h"
#include "scene/tracks/sequence_list_head.h"
#include "scene/tracks/track_type_ids.h"

namespace vorlan {

class DataStream;
class Document;
class Key;
class RemapTable;
class SceneObject;
class Time;
class Track;
struct Vector;

using TrackAllocator = Track* (*)();

// Longest track name, with its terminator.
inline constexpr int32_t kTrackNameLength = 256;

class Track : public ListNode {
 public:
  Track();
  // Frees every sequence, then unlinks.
  ~Track() override;

  // The owner of its list head; null on the head itself.
  virtual SceneObject* GetObject();
  virtual void CopyData(Track* destination, RemapTable* table);
  // Record level of the track's own data.
  virtual int32_t GetDataLevel();
  virtual void WriteData(DataStream* stream);
  virtual int32_t ReadData(DataStream* stream, int32_t level);
  virtual void GetName(char* buffer);
  virtual int32_t GetType();
  // Computes the value at the time and applies it to the object.
  virtual void Animate(Document* document, SceneObject* object, const Time& time);
  virtual int32_t GetBaseType();
  virtual int32_t GetSequenceType();
  virtual int32_t GetKeyType();
  // Animation pass 0..4 in which the track runs.
  virtual int32_t GetPass();
  virtual int32_t MovesPosition();
  virtual int32_t MovesScale();
  virtual int32_t MovesRotation();
  virtual int32_t HasPSRKeys();
  // The value of one sequence at a local time; 1 when one was produced.
  virtual int32_t EvaluateSequence(Sequence* sequence, const Time& time, float* out);
  // Forwarded to every sequence.
  virtual void RemapLinks(RemapTable* table);
  virtual void MarkUsedMaterials();
  // Whether the track also runs while the document animates restricted.
  virtual int32_t RunsInRestrictedPass();

  int32_t GetVersion() { return GetDataLevel(); }
  int32_t RunsInPreroll() { return RunsInRestrictedPass(); }
  int32_t IsPSRTrack() { return HasPSRKeys(); }

  Sequence* GetFirstSequence() const { return sequences_.GetFirst(); }
  int32_t GetSequenceCount() const;
  SequenceListHead* GetSequenceList() { return &sequences_; }
  // The owner object's document, or null.
  Document* GetDocument();
  void CopyName(char* destination);
  // Sorted into the list; 0 for a sequence of another track type or an overlap.
  int32_t InsertSequence(Sequence* sequence);
  // Own data, clones of the sequences, then the flags word; 0 when a clone fails.
  int32_t CopyTo(Track* destination, RemapTable* table, int32_t keepStamp);
  // A copy made through the allocator of the track's registry entry (else by its
  // type); with keepStamp the copy takes this track's stamp. Null when it cannot
  // be made.
  Track* Clone(RemapTable* table, int32_t keepStamp);

  // The value at a document time into out; answers the key that governs it (the
  // key at or before the time, else the first after it), null when nothing was
  // evaluated.
  Key* Evaluate(const Time& time, float* out);
  // Folds a time that lies in a repetition of a looping sequence into its first pass.
  static Time& ToLocalTime(Time& out, const Time& time, int32_t fps, Track* track);
  // The nearest key after the time and the last key at or before it, with their
  // sequences; keys at 10000 s or beyond (either way) are never found.
  static void FindKeysAround(Track* track, const Time& time, Sequence** nextSequence,
                             Sequence** previousSequence, Key** nextKey, Key** previousKey);
  // Linear blend of the reals that the keys around the time deliver; 1 or 0.
  static int32_t EvaluateKeys(Sequence* sequence, const Time& time, float* out);
  // Hermite interpolation of position, scale and direction keys, or with
  // derivative set its time derivative per second.
  static Vector& EvaluateVector(Vector& out, Sequence* sequence, const Time& time, int32_t derivative);
  // 1 when a sequence other than ignore reaches into from..to (touching counts).
  static int32_t HasOverlap(Track* track, const Time& from, const Time& to, Sequence* ignore);

  Track* GetNext() const { return static_cast<Track*>(ListNode::GetNext()); }

 private:
  SequenceListHead sequences_;
};

// Sequences that HasOverlap compared on this thread: the work that the growth
// tests count.
int64_t SequenceOverlapVisits();

}  // namespace vorlan
