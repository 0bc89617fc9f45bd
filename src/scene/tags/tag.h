#pragma once
// Data attached to an object: a typed array of fixed-size elements (points,
// polygons, coordinates, selections) or one parameter record kept behind these
// fields. Concrete tag classes (ids 56xx) derive from Tag and are created by type
// id; their registry entry's pointer is a TagAllocator.
#include <cstdint>

#include "scene/list_node.h"
#include "scene/tags/tag_info.h"
#include "scene/tags/tag_type_ids.h"

namespace vorlan {

class DataStream;
class DialogWindow;
class IndexList;
class RemapTable;
class SceneObject;
class Tag;

// The registry entry of a tag type points at one of these.
using TagAllocator = Tag* (*)();

class Tag : public ListNode {
 public:
  Tag() = default;
  // Frees the element array; the node part unlinks the tag.
  ~Tag() override;

  // The owner of its list head; null on the head itself
  // and for a tag in no list.
  virtual SceneObject* GetObject();
  virtual TagInfo* GetInfo(TagInfo* info);
  virtual int32_t GetType();
  virtual void* GetData();
  // Bytes per element; 0 for a tag without an element array.
  virtual int32_t GetElementSize();
  // Bytes the stored form holds per element; 0 for a tag that stores no elements.
  // A loader bounds a stored element count by it.
  virtual int32_t GetStoredElementBytes() const;
  // Adapts the tag to a new element count of its object.
  virtual int32_t FollowResize(int32_t newCount, int32_t oldCount, const int32_t* table);
  virtual void GetIconName(char* buffer);
  virtual void DrawIcon(DialogWindow* window, int32_t x, int32_t y);
  virtual int32_t Edit(DialogWindow* window);
  virtual void RemapLinks(RemapTable* table);
  virtual void MarkUsedMaterials();
  virtual void CopyData(Tag* destination, RemapTable* table);
  virtual void Write(DataStream* stream, RemapTable* table);
  virtual int32_t Read(DataStream* stream, int32_t level, RemapTable* table);

  // With an element size of 0: 1 and nothing else. Otherwise a zeroed array of
  // count elements replaces the current one; 0 when memory runs out.
  int32_t AllocateElements(int32_t count);
  // CopyData, then the flags word; 1.
  int32_t CopyTo(Tag* destination, RemapTable* table);
  // A copy made through the allocator of the tag's registry entry, else through
  // AllocTag by the tag's type; with keepStamp the copy takes this tag's stamp.
  // Null when it cannot be made.
  Tag* Clone(RemapTable* table, int32_t keepStamp);
  // New element count. With a table (used only when oldCount is the current
  // count) element i moves to table[i] unless that is -1; without one the leading
  // elements stay. New elements are zero. 0 for a tag without elements, when memory
  // runs out and for a table entry outside the new array; the tag is then unchanged.
  int32_t Resize(int32_t newCount, int32_t oldCount, const int32_t* table);
  // Deletes the listed elements (insert 0) or makes room at the listed new
  // indices (insert 1). Room made at the end grows into spare capacity.
  int32_t ApplyIndexList(const IndexList* list, int32_t insert);

  int32_t GetCount() const { return count_; }
  Tag* GetNext() const { return static_cast<Tag*>(ListNode::GetNext()); }

 protected:
  int32_t count_ = 0;
  void* data_ = nullptr;

 private:
  // Growing at the end into spare room, so that adding elements one by one
  // costs amortised constant time; 0 when memory runs out.
  int32_t GrowAtEnd(int32_t newCount);

  // Elements the array has room for (count_ or more).
  int32_t capacity_ = 0;
};

}  // namespace vorlan
