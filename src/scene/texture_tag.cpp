/*
 * Passes the tag's copy, write and read on to its data member and handles the link to the material
 * itself.
 */
#include "scene/texture_tag.h"

#include "scene/material.h"
#include "scene/remap_table.h"

namespace vorlan {

TagInfo* TextureTag::GetInfo(TagInfo* info) {
  *info = TagInfo{1, 1, 1, 1};
  return info;
}

int32_t TextureTag::GetType() {
  return TAG_TEXTURE;
}

void* TextureTag::GetData() {
  return &data;
}

void TextureTag::RemapLinks(RemapTable* table) {
  // Without a table the link stays as it is. With one it becomes whatever Lookup answers for the
  // old material.
  if (table) data.material = static_cast<Material*>(table->Lookup(data.material));
}

void TextureTag::MarkUsedMaterials() {
  if (data.material) data.material->SetUsedMark();
}

void TextureTag::CopyData(Tag* destination, RemapTable* table) {
  if (!destination || destination->GetType() != TAG_TEXTURE) return;
  data.CopyTo(&static_cast<TextureTag*>(destination)->data, table);
}

void TextureTag::Write(DataStream* stream, RemapTable* table) {
  data.Write(stream, table);
}

int32_t TextureTag::Read(DataStream* stream, int32_t level, RemapTable* table) {
  return data.Read(stream, level, table);
}

}  // namespace vorlan
