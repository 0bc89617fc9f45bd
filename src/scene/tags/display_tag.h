#pragma once
// How one object is shown: a DisplayInfo of its own. At most one per object.
#include "scene/display_info.h"
#include "scene/tags/tag.h"

namespace vorlan {

class DisplayTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  void GetIconName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // The Display dialog (tag_dialogs.cpp).
  int32_t Edit(DialogWindow* window) override;
  void* GetData() override;
  void CopyData(Tag* destination, RemapTable* table) override;
  // The record, then hide_editor (read only from level 1 on).
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;

  DisplayInfo info;
};

}  // namespace vorlan
