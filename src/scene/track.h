#pragma once
// Animates one channel of an object over time. The concrete track classes (ids
// 5201-5227) derive from Track and are created by type id; their registry entry's
// pointer is a TrackAllocator. Operations that a concrete class must supply answer
// 0 and leave the developer text "Falscher Spur-Typ".
#include <cstdint>

#include "scene/list_node.h"

namespace vorlan {

class DataStream;
class Document;
class RemapTable;
class SceneObject;
class Time;
class Track;

using TrackAllocator = Track* (*)();

enum : int32_t {
  TRACK_VISIBILITY = 5201,
  TRACK_PLUGIN = 5227,
};

class Track : public ListNode {
 public:
  Track() = default;
  ~Track() override = default;

  // Walks back to the list head and answers its owner; null on the head itself.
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
  virtual void RemapLinks(RemapTable* table);
  virtual void MarkUsedMaterials();
  // Whether the track also runs while the document animates restricted.
  virtual int32_t RunsInRestrictedPass();

  // The owner object's document, or null.
  Document* GetDocument();
  // CopyData, then the flags word; 1.
  int32_t CopyTo(Track* destination, RemapTable* table, int32_t keepStamp);
  // A copy made through the allocator of the track's registry entry; with keepStamp
  // the copy takes this track's stamp. Null when it cannot be made.
  Track* Clone(RemapTable* table, int32_t keepStamp);

  Track* GetNext() const { return static_cast<Track*>(ListNode::GetNext()); }
};

}  // namespace vorlan
