#pragma once
// Puts a material on its object and says how it is projected (TextureTagData).
// An object may carry several.
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {

class TextureTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  void GetIconName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  void* GetData() override;
  void RemapLinks(RemapTable* table) override;
  void MarkUsedMaterials() override;
  // The Texture dialog (tag_dialogs.cpp).
  int32_t Edit(DialogWindow* window) override;
  void CopyData(Tag* destination, RemapTable* table) override;
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;

  TextureTagData data;
};

}  // namespace vorlan
