#include "animation/parameter_tracks.h"

#include "scene/material.h"
#include "scene/remap_table.h"

namespace vorlan {

int32_t TextureKey::GetTrackType() {
  return TRACK_TEXTURE;
}

int32_t TextureKey::GetType() {
  return TRACK_TEXTURE + 200;
}

void TextureKey::CopyData(Key* destination, RemapTable* table) {
  if (TextureTagData* to = GetTextureKeyData(destination)) data.CopyTo(to, table);
}

int32_t TextureKey::GetDataLevel() {
  return TextureTagData::GetVersion();
}

void TextureKey::Write(DataStream* stream, RemapTable* table) {
  data.Write(stream, table);
}

int32_t TextureKey::Read(DataStream* stream, int32_t level, RemapTable* table) {
  if (level >= 0) data.Read(stream, level, table);
  return 1;
}

int32_t TextureKey::GetValueCount() {
  return TextureTagData::GetValueCount();
}

int32_t TextureKey::GetValue(float* out, const Time&, Key*, float) {
  data.GetValues(out);
  return 1;
}

void TextureKey::RemapLinks(RemapTable* table) {
  data.RemapLinks(table);
}

void TextureKey::MarkUsedMaterials() {
  if (data.material) data.material->SetUsedMark();
}

int32_t TextureKey::Edit(DialogWindow*) {
  return 0;
}

}  // namespace vorlan
