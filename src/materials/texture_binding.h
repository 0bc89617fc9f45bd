#pragma once
// How a material channel gets its picture texture from the cache: a cached
// entry, else the file found along the search order and loaded.
#include <cstdint>

namespace vorlan {

class CachedResource;
class TextureSearchPass;

// Binding results a channel reports.
enum : int32_t {
  TEXTURE_BOUND = 0,
  TEXTURE_NO_MEMORY = -100,
  TEXTURE_NOT_FOUND = -101,
  TEXTURE_UNKNOWN_FORMAT = -102,
  TEXTURE_OTHER_SHADER = -103,
  TEXTURE_WRONG_KIND = -105,
  // A shader file whose shader did not start: its id is taken by another
  // shader or type, or its script failed or registered nothing.
  TEXTURE_SHADER_NOT_STARTED = -106,
  // A shader file of the other kind: a volume (3D) shader where a channel (2D)
  // shader was asked for, and back.
  TEXTURE_HOLDS_VOLUME_SHADER = -107,
  TEXTURE_HOLDS_CHANNEL_SHADER = -108,
  // A picture or movie found but not readable: cut, damaged, or replaced or
  // removed after it was found. Listed as the missing ones are.
  TEXTURE_UNREADABLE = -109,
};

// Locks the entry of the file the texture name finds (FindTextureFile) and frame
// (-1 for a single picture) for the filter mode into *entry and answers 0, or one
// of the codes above with *entry null. Files that are neither pictures nor movies bind as channel shaders
// (reference files and scripts); a script that may not run answers -102. Give the
// entry back with UnlockResource.
int32_t BindChannelTexture(const char* documentPath, const char* name, int32_t filterMode,
                           int32_t frame, TextureSearchPass* pass, CachedResource** entry);

}  // namespace vorlan
