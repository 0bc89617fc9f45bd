/*
 * Supplies the default behaviour of tags and the handling of their element array. A tag class that
 * keeps elements overrides GetElementSize; with the default size of 0, allocating and copying do
 * nothing and still succeed. Clone ties the parts together: it creates a tag through the type
 * entry, sizes its array, then copies data and flags.
 */
#include "scene/tag.h"

#include <algorithm>
#include <cstring>

#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"

namespace vorlan {

namespace {

constexpr int32_t kElementsTag = 293876;

void NotHere() {
  DebugTrace("Hier darf ich nicht hinkommen");
}

}  // namespace

Tag::~Tag() {
  MemFreePtr(&data_);
  count_ = 0;
}

// Asks the head of the list this tag hangs in, so the head must have its own override that knows
// the object. A tag in no list gives null.
SceneObject* Tag::GetObject() {
  ListNode* head = FindHead();
  return head ? static_cast<Tag*>(head)->GetObject() : nullptr;
}

TagInfo* Tag::GetInfo(TagInfo* info) {
  NotHere();
  if (info) *info = TagInfo{};
  return info;
}

int32_t Tag::GetType() {
  NotHere();
  return 0;
}

void* Tag::GetData() {
  return data_;
}

int32_t Tag::GetElementSize() {
  return 0;
}

int32_t Tag::FollowResize(int32_t, int32_t, const int32_t*) {
  return 1;
}

void Tag::GetIconName(char*) {}

void Tag::DrawIcon(DialogWindow*, int32_t, int32_t) {}

int32_t Tag::Edit(DialogWindow*) {
  return 1;
}

void Tag::RemapLinks(RemapTable*) {}

void Tag::MarkUsedMaterials() {}

void Tag::CopyData(Tag* destination, RemapTable*) {
  const int32_t size = GetElementSize();
  if (size == 0 || !destination || !data_ || !destination->data_) return;
  // Copies no more than the smaller array holds, so the destination must have its elements
  // allocated first.
  const int32_t count = std::min(count_, destination->count_);
  std::memcpy(destination->data_, data_, size_t(count) * size_t(size));
}

void Tag::Write(DataStream*, RemapTable*) {}

int32_t Tag::Read(DataStream*, int32_t, RemapTable*) {
  return 0;
}

int32_t Tag::AllocateElements(int32_t count) {
  const int32_t size = GetElementSize();
  if (size == 0) return 1;
  // The new array is obtained before the old one is freed, so a failed allocation leaves data and
  // count as they were. A count of 0 or less empties the tag.
  void* data = count > 0 ? MemAllocArray(count, size, kElementsTag) : nullptr;
  if (count > 0 && !data) return 0;
  MemFreePtr(&data_);
  data_ = data;
  count_ = count > 0 ? count : 0;
  return 1;
}

int32_t Tag::CopyTo(Tag* destination, RemapTable* table) {
  CopyData(destination, table);
  destination->SetFlags(GetFlags());
  return 1;
}

Tag* Tag::Clone(RemapTable* table, int32_t keepStamp) {
  const TypeEntry* entry = GetTypeEntry();
  if (!entry || !entry->pointer) return nullptr;
  Tag* clone = reinterpret_cast<TagAllocator>(entry->pointer)();
  if (!clone) return nullptr;
  clone->SetTypeEntry(entry);
  // Must come before CopyTo, since CopyData copies nothing into a tag without an array.
  if (!clone->AllocateElements(count_)) {
    clone->Delete(1);
    return nullptr;
  }
  if (keepStamp) clone->SetStamp(GetStamp());
  CopyTo(clone, table);
  return clone;
}

}  // namespace vorlan
