/*
 * Keeps a singly linked list of texture and material name pairs. Both ways of adding go through
 * one search that runs before any allocation, and the list owns its entries until it is cleared or
 * destroyed.
 */
#include "scene/missing_texture_list.h"

#include <cstring>
#include <new>

#include "platform/os/memory.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {

constexpr int32_t kMissingTextureTag = 87776736;

}  // namespace

MissingTextureList::~MissingTextureList() {
  Clear();
}

int32_t MissingTextureList::Add(const char* textureName, const char* materialName) {
  return AddUnless(textureName, materialName, true);
}

int32_t MissingTextureList::AddTexture(const char* textureName, const char* materialName) {
  return AddUnless(textureName, materialName, false);
}

// Returns 1 for a new entry and also for one already held, so 0 means only that memory ran out.
// With materialCounts false, a texture reported by two materials keeps the entry of the first.
int32_t MissingTextureList::AddUnless(const char* textureName, const char* materialName,
                                      bool materialCounts) {
  // A null name counts as an empty one.
  const char* texture = textureName ? textureName : "";
  const char* material = materialName ? materialName : "";
  for (MissingTextureEntry* e = first_; e; e = e->next) {
    if (std::strcmp(e->textureName, texture) == 0 &&
        (!materialCounts || std::strcmp(e->materialName, material) == 0)) {
      return 1;
    }
  }
  void* block = MemAlloc(sizeof(MissingTextureEntry), kMissingTextureTag);
  if (!block) return 0;
  auto* entry = new (block) MissingTextureEntry;
  StrCopyBounded(entry->textureName, texture, sizeof entry->textureName);
  StrCopyBounded(entry->materialName, material, sizeof entry->materialName);
  entry->next = first_;
  first_ = entry;
  return 1;
}

void MissingTextureList::Clear() {
  while (first_) {
    MissingTextureEntry* entry = first_;
    // The head moves on before the free, because the next link lies inside the block.
    first_ = entry->next;
    MemFree(entry);
  }
}

int32_t MissingTextureList::Count() const {
  int32_t count = 0;
  for (MissingTextureEntry* e = first_; e; e = e->next) ++count;
  return count;
}

}  // namespace vorlan
