#pragma once
// The key of texture tracks (track type 5210): its value record is a texture tag's
// record. Every key class of that track type derives from this one, so the undo
// buffer can keep and restore its material link by stamp.
#include "scene/tracks/key.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/track.h"

namespace vorlan {

class TextureKeyBase : public Key {
 public:
  TextureTagData data;
};

// The record of a key of a texture track, else null.
inline TextureTagData* GetTextureKeyData(Key* key) {
  return key && key->GetTrackType() == TRACK_TEXTURE ? &static_cast<TextureKeyBase*>(key)->data : nullptr;
}

}  // namespace vorlan
