#pragma once
// The texture (5210) and environment (5212) tracks: their keys hold a texture
// tag's record and the environment record, blended between keys. The texture
// track also hands on the local time, which moving textures read.
#include <cstdint>

#include "animation/track_family.h"
#include "scene/enviroment_info.h"
#include "scene/texture_key_base.h"

namespace vorlan {

class TextureTrack : public TypedTrack<TRACK_TEXTURE, 6155, 0, 0, 1, EVALUATE_LINEAR_TIME> {};
class TextureSequence : public TypedSequence<TRACK_TEXTURE> {};

// Its material is stored as an index through the remap table.
class TextureKey : public TextureKeyBase {
 public:
  int32_t GetTrackType() override;
  int32_t GetType() override;
  void CopyData(Key* destination, RemapTable* table) override;
  int32_t GetDataLevel() override;
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
  int32_t GetValueCount() override;
  int32_t GetValue(float* out, const Time& time, Key* next, float parameter) override;
  void RemapLinks(RemapTable* table) override;
  void MarkUsedMaterials() override;
  int32_t Edit(DialogWindow* window) override;
};

class EnviromentTrack : public TypedTrack<TRACK_ENVIROMENT, 6143, 0, 0, 1, EVALUATE_LINEAR> {};
class EnviromentSequence : public TypedSequence<TRACK_ENVIROMENT> {};
class EnviromentKey : public RecordKey<TRACK_ENVIROMENT, EnviromentInfo, KEY_VALUES_RECORD> {};

}  // namespace vorlan
