#pragma once
// Textures that failed to load during a render, with the material that named
// them. The render job owns one list; the texture binding fills it and the
// texture error dialog and the render log read it.
#include <cstdint>

#include "platform/os/type_registry.h"

namespace vorlan {

struct MissingTextureEntry {
  MissingTextureEntry* next = nullptr;
  char textureName[256] = {};
  char materialName[32] = {};
};

class MissingTextureList {
 public:
  MissingTextureList();
  ~MissingTextureList();
  MissingTextureList(const MissingTextureList&) = delete;
  MissingTextureList& operator=(const MissingTextureList&) = delete;

  // Adds an entry at the front unless one with both names is held; 0 without memory.
  int32_t Add(const char* textureName, const char* materialName);
  // Unlinks and frees every entry.
  void Clear();
  int32_t Count() const;
  MissingTextureEntry* GetFirst() const { return first_; }
  const Stamp& GetStamp() const { return stamp_; }

 private:
  Stamp stamp_;
  MissingTextureEntry* first_ = nullptr;
};

}  // namespace vorlan
