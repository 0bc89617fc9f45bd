#pragma once
// Texture names with the material that named them: the textures a render could
// not bind, or the names a material uses. The newest entry comes first.
#include <cstdint>

namespace vorlan {

struct MissingTextureEntry {
  MissingTextureEntry* next = nullptr;
  char textureName[256] = {};
  char materialName[32] = {};
};

class MissingTextureList {
 public:
  MissingTextureList() = default;
  ~MissingTextureList();
  MissingTextureList(const MissingTextureList&) = delete;
  MissingTextureList& operator=(const MissingTextureList&) = delete;

  // Adds an entry at the front unless one with both names is held; 0 without memory.
  int32_t Add(const char* textureName, const char* materialName);
  // Adds an entry at the front unless one with that texture name is held.
  int32_t AddTexture(const char* textureName, const char* materialName);
  // Unlinks and frees every entry.
  void Clear();
  int32_t Count() const;
  MissingTextureEntry* GetFirst() const { return first_; }

 private:
  int32_t AddUnless(const char* textureName, const char* materialName, bool materialCounts);
  MissingTextureEntry* first_ = nullptr;
};

}  // namespace vorlan
