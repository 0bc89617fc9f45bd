#pragma once
// The texture (5210) and environment (5212) tracks: their keys hold a texture
// tag's record and the environment record, blended between keys. The texture
// track also hands on the local time, which moving textures read, and tells the
// renderer how far the tag's material has faded toward the next key's.
#include <cstdint>

#include "animation/track_family.h"
#include "scene/enviroment_info.h"
#include "scene/tracks/texture_key_base.h"

namespace vorlan {

// The n-th texture track of an object drives the object's n-th texture tag.
class TextureTrack : public TypedTrack<TRACK_TEXTURE, 6155, 0, 0, 1, EVALUATE_LINEAR_TIME> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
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
  // Copies the texture tag that its track drives; 0 when the object has none.
  int32_t SetFromObject() override;
};

// The keys around the local time t of the sequence that holds first: k1 the one
// whose material shows, k2 the one it fades toward (on a soft sequence the wrap
// from the last key to the first), f the fade 0..1. 0 when the sequence has
// fewer than two keys.
int32_t FindTextureKeys(Document* document, SceneObject* object, Key* first, const Time& t, float* f, Key** k1,
                        Key** k2);

// The texture tag that the object's texture track drives (the n-th tag for the
// n-th track), or null.
TextureTagData* FindDrivenTextureTag(SceneObject* object, Track* track);

// Date, flags and shadow come from the key in force; the time of day is blended.
class EnviromentTrack : public TypedTrack<TRACK_ENVIROMENT, 6143, 0, 0, 1, EVALUATE_LINEAR> {
 protected:
  void Apply(Document* document, SceneObject* object, Key* key, const float* values) override;
};
class EnviromentSequence : public TypedSequence<TRACK_ENVIROMENT> {};
class EnviromentKey : public RecordKey<TRACK_ENVIROMENT, EnviromentInfo, KEY_VALUES_RECORD> {
 public:
  int32_t Edit(DialogWindow* window) override;
  // Copies an environment object's record; 0 for any other object.
  int32_t SetFromObject() override;
};

// The Environment sheet lives above this library; the object types hand it over.
using EnviromentKeyDialog = int32_t (*)(Document* document, DialogWindow* parent, char* name,
                                        EnviromentInfo* info);
// Answers the dialog installed before.
EnviromentKeyDialog SetEnviromentKeyDialog(EnviromentKeyDialog dialog);

}  // namespace vorlan
