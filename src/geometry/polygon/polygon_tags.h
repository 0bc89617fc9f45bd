#pragma once
// The tags of a polygon object's edges, triangles and quadrangles (point indices
// as longs), their 16-bit forms that only old files hold (the loader widens them
// to the long forms), and the active element tag that collects the points of the
// element being picked. The index tags are internal and allowed once per object;
// they do not follow point count changes themselves.
#include <cstdint>

#include "scene/tags/tag.h"

namespace vorlan {

// Elements of count indices of type Index, stored index by index, big-endian.
template <class Index, int32_t Count>
class IndexArrayTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetElementSize() override;
  int32_t GetStoredElementBytes() const override;
  void Write(DataStream* stream, RemapTable* table) override;
  // Nothing for a negative level; else every element of the sized array. 1.
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
};

class TriangleTag : public IndexArrayTag<int32_t, 3> {
 public:
  int32_t GetType() override;
};

class QuadrangleTag : public IndexArrayTag<int32_t, 4> {
 public:
  int32_t GetType() override;
};

class EdgeTag : public IndexArrayTag<int32_t, 2> {
 public:
  int32_t GetType() override;
};

class TriangleTag16 : public IndexArrayTag<uint16_t, 3> {
 public:
  int32_t GetType() override;
};

class QuadrangleTag16 : public IndexArrayTag<uint16_t, 4> {
 public:
  int32_t GetType() override;
};

class EdgeTag16 : public IndexArrayTag<uint16_t, 2> {
 public:
  int32_t GetType() override;
};

// The point indices clicked so far for the element being built, in click order.
struct ActiveElementData {
  int32_t index[4] = {-1, -1, -1, -1};  // -1: empty
};

// Holds its record itself; no elements and no stored form (a saved one comes
// back empty and the next activation replaces it).
class ActiveElementTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  void* GetData() override;
  void CopyData(Tag* destination, RemapTable* table) override;

  ActiveElementData data;
};

}  // namespace vorlan
