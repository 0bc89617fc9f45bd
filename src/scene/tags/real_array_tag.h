#pragma once
// Tags whose elements are made of reals (points, tangents, UV and UVW
// coordinates). Their stored form is every real of the array in memory order;
// the element count is the tag's, set by the caller before reading.
#include "scene/tags/tag.h"

namespace vorlan {

class RealArrayTag : public Tag {
 public:
  void Write(DataStream* stream, RemapTable* table) override;
  // Nothing for a negative level; stops at the first stream error. 1.
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
};

// Elements that follow the points of their object: they are resized with them.
class PointFollowingTag : public RealArrayTag {
 public:
  int32_t FollowResize(int32_t newCount, int32_t oldCount, const int32_t* table) override;
};

}  // namespace vorlan
