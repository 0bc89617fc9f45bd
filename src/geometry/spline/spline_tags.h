#pragma once
// The three tag types only spline objects carry: the coefficient cache of the
// interpolated curve types, the length table, and the editing state of a spline
// in point mode. All three are internal (never shown or copied with shown tags)
// and allowed once per object.
#include <cstdint>

#include "scene/tags/tag.h"

namespace vorlan {

// Elements of three reals. Only the first count reals of the 3 x count are
// stored: the cache is rebuilt from the points after loading.
class SplineCoefficientTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  int32_t GetElementSize() override;
  int32_t GetStoredElementBytes() const override;
  void Write(DataStream* stream, RemapTable* table) override;
  // Nothing for a negative level; reads count reals into the first count reals. 1.
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
};

// The length table as reals in elements of twelve bytes; never stored.
class SplineLengthTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  int32_t GetElementSize() override;
  int32_t GetStoredElementBytes() const override;
  // Nothing is stored: the table is rebuilt after loading.
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
};

// The grabbed tangent handle of a spline in point mode.
struct SplineActiveElementData {
  SplineActiveElementData() = default;
  int32_t active = 0;  // 1 while a tangent handle is grabbed
  int32_t which = -1;  // 1 left tangent, 2 right tangent, -1 none
  int32_t index = -1;  // the point, -1 none
};

// Holds its record itself; its element count stays 0.
class SplineActiveElementTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  void* GetData() override;

  SplineActiveElementData data;
};

}  // namespace vorlan
