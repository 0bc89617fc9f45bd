#pragma once
// Two internal tags that are neither stored nor shown: the surface number of a
// part while a foreign file is read (one long element), and tag 5640, which keeps
// one long as its record.
#include <cstdint>

#include "scene/tags/tag.h"

namespace vorlan {

class SurfaceIndexTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  int32_t GetElementSize() override;
};

class Tag5640 : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  // The long.
  void* GetData() override;

  int32_t value = 0;
};

}  // namespace vorlan
