#pragma once
// One time span of a track: it starts and ends on frames, may repeat, and holds
// the keys of the span sorted by time, plus an optional time curve (time-curve
// keys sorted by x) that maps the span's local time non-linearly. The concrete
// sequence classes (ids 5301-5327, track id + 100) derive from Sequence and are
// created by type id; their registry entry's pointer is a SequenceAllocator.
// Operations a concrete class must supply answer 0 and leave the developer text
// "Wrong sequence type".
#include <cstdint>

#include "scene/tracks/key_list_head.h"
#include "scene/list_node.h"
#include "scene/time.h"

namespace vorlan {

class DataStream;
class Document;
class RemapTable;
class SceneObject;
class Sequence;
class Track;
struct Vector;

using SequenceAllocator = Sequence* (*)();

class Sequence : public ListNode {
 public:
  Sequence();
  // Frees the time keys, then the keys, then unlinks.
  ~Sequence() override;

  // Asks the head of its list; null on the head itself.
  virtual Track* GetTrack();
  // The derived class's own data.
  virtual void CopyData(Sequence* destination, RemapTable* table);
  virtual int32_t GetTrackType();
  virtual int32_t GetType();
  // Forwarded to every key (not the time keys).
  virtual void RemapLinks(RemapTable* table);
  virtual void MarkUsedMaterials();
  // Plug-in sequences keep the registered id of their plug-in; others ignore it.
  virtual void SetPluginId(int32_t id);

  const Time& GetStart() const { return start_; }
  const Time& GetEnd() const { return end_; }
  // In a document the time snaps down to a frame of its rate.
  void SetStart(const Time& time);
  void SetEnd(const Time& time);
  int32_t GetLoops() const { return loops_; }
  void SetLoops(int32_t loops) { loops_ = loops; }
  int32_t GetSoft() const { return soft_; }
  void SetSoft(int32_t soft) { soft_ = soft; }
  Key* GetFirstKey() const { return keys_.GetFirst(); }
  Key* GetFirstTimeKey() const { return timeKeys_.GetFirst(); }
  Key* GetLastKey() const;
  int32_t GetKeyCount() const;
  int32_t GetTimeKeyCount() const;
  KeyListHead* GetKeyList() { return &keys_; }
  KeyListHead* GetTimeKeyList() { return &timeKeys_; }
  SceneObject* GetObject();
  Document* GetDocument();

  // End of the last repetition; a pass lasts end - start plus one frame. Without
  // a document (or loops) the end.
  Time& GetTotalEnd(Time& out);
  // The same at a given frame rate.
  Time& GetTotalEnd(Time& out, int32_t fps);
  // The same for a sequence from start to end with loops repetitions.
  static Time& TotalEndOf(Time& out, const Time& start, const Time& end, int32_t loops, int32_t fps);
  // The first key's time, else the start.
  Time& GetFirstKeyTime(Time& out);
  // The last key's time, else the end.
  Time& GetLastKeyTime(Time& out);

  // Sorted by time; a key at the time of an existing one replaces it. 0 for a key
  // of another track type.
  int32_t InsertKey(Key* key);
  // InsertKey for keys that come in time order (a file's): last is a key of this
  // sequence inserted before; a key after it goes behind it without a walk.
  int32_t InsertKeyAfter(Key* key, Key* last);
  // The same for time keys in order of x.
  int32_t InsertTimeKeyAfter(Key* key, Key* last);
  // Sorted by x; a time key at the x of an existing one replaces it. 0 unless a
  // position-type key with x in 0..1.
  int32_t InsertTimeKey(Key* key);
  // The first key at the time, null when none is; found as FindKeyBefore finds it.
  Key* FindKeyAt(const Time& time);
  // The last key whose time lies before time (or at it, with atOrBefore set),
  // null when none does. A lookup starts from the nearer in time of where the
  // thread's last two streams of lookups in this sequence ended, so sampling a
  // sequence in time order (also at a time and its re-timed time by turns)
  // walks its keys once; the starts are taken only while no node anywhere left
  // a list since. Without one it starts from the last key when that one lies
  // before the time, else from the first.
  Key* FindKeyBefore(const Time& time, int32_t atOrBefore) const;
  // Gives a key of this sequence the time and moves it to its place in time
  // order, walking from where it stood, so a short move visits few keys. 0,
  // with nothing changed, when another key holds that time or the key is not
  // one of this sequence's.
  int32_t MoveKey(Key* key, const Time& time);

  // Position of a time within the keyed span, 0..1.
  float TimeToFraction(const Time& time);
  // The time curve at fraction f, 0..1; f itself without a curve.
  float MapTimeCurve(float f);
  // dy/ds of the time-curve segment at the parameter solving x(s) = f.
  float GetTimeCurveSlope(float f);
  // The parameter s in 0..1 of the segment p-q at which x(s) = f.
  static float SolveTimeCurveParameter(float f, const Vector& p, const Vector& q, const Vector& pRight,
                                       float qLeftX);
  // t passed through the sequence's time curve (fps is not used).
  static Time& ApplyTimeCurve(Time& out, const Time& t, int32_t fps, Sequence* sequence);
  void UpdateTimeKeyTangents();
  void UpdateTimeKeyTangent(Key* timeKey);
  // The key, its next and its previous key.
  void UpdateTimeKeyTangentsAround(Key* timeKey);
  void ClearTimeKeyTangents();

  // Automatic tangents of the keys of a position, scale or direction sequence.
  void SetTangents();
  void ClearTangents();
  void UpdateKeyTangentsAround(Key* key);
  // Spreads the keys evenly over the span; the last keeps its time.
  void DistributeKeys();

  // Own data, span, loops, soft, flags, then clones of the keys and time keys;
  // 0 as soon as a clone fails (the destination keeps what was copied).
  int32_t CopyTo(Sequence* destination, RemapTable* table, int32_t keepStamp);
  int32_t CopyTimeKeysTo(Sequence* destination);
  // Null when it cannot be made; a partial copy is discarded.
  Sequence* Clone(RemapTable* table, int32_t keepStamp);
  // Takes over the span and keys of other, then frees it and sets it null; 1.
  int32_t Connect(Sequence** other);
  // The span becomes first key .. last key.
  void FitToKeys();
  void ScaleTime(float factor, float fps);

  // The stored form: start, end, loops, soft, time-key count and one vector per
  // time key. The keys themselves are stored as chunks of their own.
  int32_t ReadData(DataStream* stream, int32_t level);
  int32_t WriteData(DataStream* stream, int32_t level);
  // The time-curve keys alone: a count, then one value per key. bytesLeft (the
  // count included) bounds the count before any key is made, with room for a
  // pair of tangents per key when they follow; a larger count is a structure
  // error. Reading stops at the first stream error.
  int32_t ReadTimeCurve(DataStream* stream, int32_t bytesLeft, int32_t withTangents = 0);
  void WriteTimeCurve(DataStream* stream);

  Sequence* GetNext() const { return static_cast<Sequence*>(ListNode::GetNext()); }

 private:
  // The last key at or before the time, null when none is: the last and the
  // first key are looked at, then the keys walked from from (a key of the list).
  Key* LastKeyAtOrBefore(const Time& time, Key* from) const;

  Time start_;
  Time end_;
  int32_t loops_ = 0;
  KeyListHead keys_;
  int32_t soft_ = 0;
  KeyListHead timeKeys_;
};

// Keys visited by FindKeyBefore, FindKeyAt, MoveKey and the key counts on this
// thread: the work that the growth tests count.
int64_t KeyLookupVisits();

void SetSequenceTangents(Sequence* sequence);
void ClearSequenceTangents(Sequence* sequence);
void DistributeSequenceKeys(Sequence* sequence);
void UpdateKeyTangentsAround(Sequence* sequence, Key* key);

}  // namespace vorlan
