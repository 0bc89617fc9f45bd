#include "scene/tags/tag.h"

#include <algorithm>
#include <cstring>

#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"
#include "scene/element_factories.h"
#include "scene/index_list.h"
#include "scene/translation_table.h"

namespace vorlan {

namespace {

constexpr int32_t kElementsTag = 293876;
constexpr int32_t kResizedElementsTag = 96734;

void NotHere() {
  DebugTrace("Should never get here");
}

}  // namespace

Tag::~Tag() {
  MemFreePtr(&data_);
  count_ = 0;
  capacity_ = 0;
}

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

int32_t Tag::GetStoredElementBytes() const {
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
  void* data = count > 0 ? MemAllocArray(count, size, kElementsTag) : nullptr;
  if (count > 0 && !data) return 0;
  MemFreePtr(&data_);
  data_ = data;
  count_ = count > 0 ? count : 0;
  capacity_ = count_;
  return 1;
}

int32_t Tag::CopyTo(Tag* destination, RemapTable* table) {
  CopyData(destination, table);
  destination->SetFlags(GetFlags());
  return 1;
}

Tag* Tag::Clone(RemapTable* table, int32_t keepStamp) {
  Tag* clone = nullptr;
  const TypeEntry* entry = GetTypeEntry();
  if (entry && entry->pointer) {
    clone = reinterpret_cast<TagAllocator>(entry->pointer)();
    if (!clone) return nullptr;
    clone->SetTypeEntry(entry);
    if (!clone->AllocateElements(count_)) {
      clone->Delete(1);
      return nullptr;
    }
  } else {
    clone = AllocTag(GetType(), count_);
    if (!clone) return nullptr;
  }
  if (keepStamp) clone->SetStamp(GetStamp());
  CopyTo(clone, table);
  return clone;
}

int32_t Tag::Resize(int32_t newCount, int32_t oldCount, const int32_t* table) {
  const int32_t size = GetElementSize();
  if (size == 0 || newCount < 0) return 0;
  if (newCount == count_) return 1;
  if (oldCount != count_) table = nullptr;
  if (!table && newCount > count_) return GrowAtEnd(newCount);
  // Every entry is checked before anything changes: a wrong table must not
  // write past the new array.
  if (table) {
    for (int32_t i = 0; i < count_; ++i) {
      if (table[i] < -1 || table[i] >= newCount) return 0;
    }
  }
  char* resized = nullptr;
  if (newCount > 0) {
    resized = static_cast<char*>(MemAllocArray(newCount, size, kResizedElementsTag));
    if (!resized) return 0;
    const char* old = static_cast<const char*>(data_);
    if (old && table) {
      for (int32_t i = 0; i < count_; ++i) {
        if (table[i] >= 0) std::memcpy(resized + size_t(table[i]) * size, old + size_t(i) * size, size_t(size));
      }
    } else if (old) {
      std::memcpy(resized, old, size_t(std::min(newCount, count_)) * size_t(size));
    }
  }
  MemFreePtr(&data_);
  data_ = resized;
  count_ = newCount;
  capacity_ = newCount;
  return 1;
}

int32_t Tag::GrowAtEnd(int32_t newCount) {
  const size_t size = size_t(GetElementSize());
  if (newCount > capacity_) {
    // Half as much again: n appends then copy each element a bounded number of times.
    const int32_t capacity = int32_t(std::min<int64_t>(int64_t(newCount) + newCount / 2, INT32_MAX));
    void* grown = MemAllocArray(capacity, int32_t(size), kResizedElementsTag);
    if (!grown) return 0;
    if (data_) std::memcpy(grown, data_, size_t(count_) * size);
    MemFreePtr(&data_);
    data_ = grown;
    capacity_ = capacity;
  } else {
    std::memset(static_cast<char*>(data_) + size_t(count_) * size, 0, size_t(newCount - count_) * size);
  }
  count_ = newCount;
  return 1;
}


int32_t Tag::ApplyIndexList(const IndexList* list, int32_t insert) {
  if (GetElementSize() == 0) return 0;
  if (insert && list && list->ExtendsAtEnd(count_)) return GrowAtEnd(count_ + list->GetCount());
  int32_t newCount = 0;
  int32_t* table = BuildTranslationTable(count_, list, insert, &newCount);
  int32_t result = 0;
  if (newCount < 0 || (!table && count_ > 0)) {
    result = 0;
  } else if (newCount > 0) {
    result = Resize(newCount, count_, table);
  } else {
    MemFreePtr(&data_);
    count_ = 0;
    capacity_ = 0;
    result = 1;
  }
  MemFreePtr(&table);
  return result;
}

}  // namespace vorlan
