#pragma once
// Texture coordinates of an object's points, following the point count: u, v per
// point with the two cyclic flags of the tag (UVTag), or u, v, w (UVWTag).
#include <cstdint>

#include "scene/tags/real_array_tag.h"

namespace vorlan {

struct UVCoord {
  float u;
  float v;
};

static_assert(sizeof(UVCoord) == 8, "a UV element is two reals");

class UVTag : public PointFollowingTag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  int32_t GetElementSize() override;
  int32_t GetStoredElementBytes() const override;
  void GetIconName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // The UV Properties dialog on the two flags (tag_dialogs.cpp).
  int32_t Edit(DialogWindow* window) override;
  // The two flags, then the elements.
  void CopyData(Tag* destination, RemapTable* table) override;
  // The two flags, then the elements.
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;

  int32_t xCyclic = 0;
  int32_t yCyclic = 0;
};

class UVWTag : public PointFollowingTag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  int32_t GetElementSize() override;
  int32_t GetStoredElementBytes() const override;
  void GetIconName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
};

}  // namespace vorlan
