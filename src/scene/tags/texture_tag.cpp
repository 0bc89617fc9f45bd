/*
 * Connects the generic Tag interface to the TextureTagData record the tag holds. Storing, copying
 * and link remapping are passed on to that record, while the tag itself supplies its type, its
 * icon and the mark on its material. GetData hands out the record's own address, so changes made
 * through it change the tag.
 */
#include "scene/tags/texture_tag.h"

#include "platform/os/res_string.h"
#include "scene/documents/application.h"
#include "scene/material.h"
#include "scene/remap_table.h"

namespace vorlan {
namespace {

constexpr int32_t kTextureIconName = 6238;

// The icon cell of each projection; shrink wrapping shares the flat one.
constexpr int32_t kProjectionCells[8][2] = {{414, 0},  {391, 0},  {207, 0},  {184, 23},
                                            {230, 23}, {207, 23}, {253, 23}, {207, 0}};

}  // namespace

TagInfo* TextureTag::GetInfo(TagInfo* info) {
  *info = TagInfo{1, 1, 1, 1};
  return info;
}

int32_t TextureTag::GetType() {
  return TAG_TEXTURE;
}

void TextureTag::GetIconName(char* buffer) { LoadResString(kTextureIconName, buffer); }

void TextureTag::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  // A projection a file brought from elsewhere may be out of range: spherical.
  const uint32_t projection = static_cast<uint32_t>(data.projection);
  // The unsigned cast turns a negative projection into a huge number, so one comparison catches
  // both ends: -1 becomes 4294967295 and falls back to spherical.
  const int32_t* cell = kProjectionCells[projection < 8 ? projection : uint32_t{PROJECTION_SPHERICAL}];
  DrawIconCell(window, x, y, cell[0], cell[1]);
}

void* TextureTag::GetData() {
  return &data;
}

void TextureTag::RemapLinks(RemapTable* table) {
  data.RemapLinks(table);
}

void TextureTag::MarkUsedMaterials() {
  if (data.material) data.material->SetUsedMark();
}

void TextureTag::CopyData(Tag* destination, RemapTable* table) {
  // The type test is what makes the static_cast below valid.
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
