#pragma once
// One stored value of an animation at one time. The concrete key types (ids
// 5401-5427) derive from Key, keep their value record behind the time and are
// created by type id; their registry entry's pointer is a KeyAllocator. Keys reach
// their owners through the list heads: key, sequence, track, object, document. Operations a concrete type must supply answer 0 and leave the
// developer text "Wrong key type".
#include <cstdint>

#include "scene/list_node.h"
#include "scene/time.h"

namespace vorlan {

class DataStream;
class DialogWindow;
class Document;
class Key;
class RemapTable;
class SceneObject;
class Sequence;
class Track;

using KeyAllocator = Key* (*)();

// Most reals a key interpolates.
inline constexpr int32_t kMaxKeyValues = 400;

class Key : public ListNode {
 public:
  Key() = default;
  ~Key() override = default;

  // Asks the head of its list; null for a free key.
  virtual Sequence* GetSequence();
  virtual int32_t GetTrackType();
  virtual void CopyData(Key* destination, RemapTable* table);
  virtual int32_t GetType();
  // Version of the type's value record, written as the level of its chunk.
  virtual int32_t GetDataLevel();
  virtual void Write(DataStream* stream, RemapTable* table);
  // Nothing for a negative level; 1 or 0.
  virtual int32_t Read(DataStream* stream, int32_t level, RemapTable* table);
  // Reals the key interpolates.
  virtual int32_t GetValueCount();
  // Writes GetValueCount reals; parameter is a position within the sequence that
  // some tracks pass (0 from the generic interpolation). 1 or 0.
  virtual int32_t GetValue(float* out, const Time& time, Key* next, float parameter = 0.0f);
  virtual void RemapLinks(RemapTable* table);
  virtual void MarkUsedMaterials();
  // The key's dialog; 1 when accepted.
  virtual int32_t Edit(DialogWindow* window);
  // Records the object's current values into the key; 1 when done.
  virtual int32_t SetFromObject();
  virtual void SetPluginId(int32_t id);

  int32_t GetVersion() { return GetDataLevel(); }

  const Time& GetTime() const { return time_; }
  // In a document the time snaps down to a frame of its rate.
  void SetTime(const Time& time);
  // Flags, time and the value record; 1.
  int32_t CopyTo(Key* destination, RemapTable* table);
  // A key of the same type (with keepStamp, of the same stamp) holding a copy;
  // null when none can be made.
  Key* Clone(RemapTable* table, int32_t keepStamp);

  Track* GetTrack();
  SceneObject* GetObject();
  Document* GetDocument();

  Key* GetNext() const { return static_cast<Key*>(ListNode::GetNext()); }
  Key* GetPrev() const { return static_cast<Key*>(ListNode::GetPrev()); }

 protected:
  Time time_;
};

}  // namespace vorlan
