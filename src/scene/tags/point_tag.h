#pragma once
// The points of an object: one position (three reals) per element. Point tags do
// not follow point count changes themselves; the object's editing resizes them.
#include "scene/tags/real_array_tag.h"

namespace vorlan {

class PointTag : public RealArrayTag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  int32_t GetElementSize() override;
  int32_t GetStoredElementBytes() const override;
};

}  // namespace vorlan
