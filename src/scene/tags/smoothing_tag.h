#pragma once
// Smooth shading of an object's surface, up to an angle between neighbouring
// faces (radians; 0 = no limit). At most one per object.
#include "scene/tags/tag.h"

namespace vorlan {

class SmoothingTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  void GetIconName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // The Smoothing dialog (tag_dialogs.cpp).
  int32_t Edit(DialogWindow* window) override;
  // The angle limit.
  void* GetData() override;
  void CopyData(Tag* destination, RemapTable* table) override;
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;

  float angle = 0.0f;
};

}  // namespace vorlan
