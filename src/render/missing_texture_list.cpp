/*
 * Keeps pairs of texture and material names in a singly linked list of blocks from MemAlloc. Add
 * searches the whole list before it allocates, so repeating a pair that is found costs no memory
 * and still answers 1. Clear gives the blocks back and also serves as the destructor's work.
 */
#include "render/missing_texture_list.h"

#include <cstring>
#include <new>

#include "platform/os/memory.h"

namespace vorlan {
namespace {

constexpr int32_t kMissingTextureTag = 87776736;

}  // namespace

MissingTextureList::MissingTextureList() { NewStamp(&stamp_); }

MissingTextureList::~MissingTextureList() { Clear(); }

int32_t MissingTextureList::Add(const char* textureName, const char* materialName) {
  // A null name is stored and compared as an empty one.
  const char* texture = textureName ? textureName : "";
  const char* material = materialName ? materialName : "";
  for (MissingTextureEntry* e = first_; e; e = e->next) {
    if (!std::strcmp(e->textureName, texture) && !std::strcmp(e->materialName, material)) return 1;
  }
  void* block = MemAlloc(sizeof(MissingTextureEntry), kMissingTextureTag);
  if (!block) return 0;
  auto* entry = new (block) MissingTextureEntry;
  std::strncpy(entry->textureName, texture, sizeof(entry->textureName) - 1);
  std::strncpy(entry->materialName, material, sizeof(entry->materialName) - 1);
  entry->next = first_;
  first_ = entry;
  return 1;
}

void MissingTextureList::Clear() {
  while (first_) {
    MissingTextureEntry* entry = first_;
    // The link is read before its block is freed.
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
