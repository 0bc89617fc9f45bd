#include "scene/tags/tag.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"
#include "scene/element_factories.h"
#include "scene/index_list.h"
#include "scene/tags/element_sharing.h"
#include "scene/translation_table.h"

namespace vorlan {

namespace {

constexpr int32_t kElementsTag = 293876;
constexpr int32_t kResizedElementsTag = 96734;

void NotHere() {
  DebugTrace("Should never get here");
}

// The capacity of a tag whose array other tags hold too.
constexpr int32_t kSharedCapacity = -1;

// Kinds whose arrays copies may share: plain elements that nothing but the
// array's own writers change.
bool ShareableType(int32_t type) {
  return type == TAG_POINT || type == TAG_EDGE || type == TAG_TRIANGLE || type == TAG_QUADRANGLE || type == TAG_UV;
}

// Where a key's search begins in a table of 2^(64 - shift) slots. Arrays lie
// 16 bytes apart at least; the multiply spreads the rest.
size_t HomeSlot(const void* key, int32_t shift) {
  return size_t(((uint64_t(reinterpret_cast<uintptr_t>(key)) >> 4) * 0x9E3779B97F4A7C15ull) >> shift);
}

// The table's slots and shift as last grown, for prefetches made without the
// lock: a stale pair only loads a line that is not needed.
std::atomic<const void*> publishedSlots{nullptr};
std::atomic<int32_t> publishedShift{64};

// Counts by array, in one block with linear probing: a render copy of a large
// scene counts tens of thousands of arrays and lets go of them again, and a
// map of linked nodes spent several cache misses on each.
class ShareCounts {
 public:
  struct Slot {
    const void* key = nullptr;
    int32_t count = 0;
  };

  // The count of key, or null.
  int32_t* Find(const void* key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & Mask()) {
      if (slots_[i].key == key) return &slots_[i].count;
      if (!slots_[i].key) return nullptr;
    }
  }
  // The count of key, 0 when it is new.
  int32_t& operator[](const void* key) {
    if (int32_t* count = Find(key)) return *count;
    if (2 * (used_ + 1) > slots_.size()) Grow();
    size_t i = Home(key);
    while (slots_[i].key) i = (i + 1) & Mask();
    slots_[i] = Slot{key, 0};
    ++used_;
    return slots_[i].count;
  }
  // Takes out a key that is there; the entries after it that its slot kept
  // from their home move back, so that no search stops short.
  void Erase(const void* key) {
    size_t hole = Home(key);
    while (slots_[hole].key != key) hole = (hole + 1) & Mask();
    slots_[hole].key = nullptr;
    --used_;
    for (size_t j = (hole + 1) & Mask(); slots_[j].key; j = (j + 1) & Mask()) {
      const size_t home = Home(slots_[j].key);
      const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (stays) continue;
      slots_[hole] = slots_[j];
      slots_[j].key = nullptr;
      hole = j;
    }
  }

 private:
  size_t Mask() const { return slots_.size() - 1; }
  size_t Home(const void* key) const { return HomeSlot(key, shift_); }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const size_t size = std::max<size_t>(1024, 2 * old.size());
    slots_.resize(size);
    shift_ = 64;
    for (size_t n = size; n > 1; n >>= 1) --shift_;
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.key) (*this)[slot.key] = slot.count;
    }
    publishedShift.store(shift_, std::memory_order_relaxed);
    publishedSlots.store(slots_.data(), std::memory_order_relaxed);
  }

  std::vector<Slot> slots_;  // a power of two long, or empty
  size_t used_ = 0;
  int32_t shift_ = 64;
};

// How many tags hold each shared array. The tags of one array may live in
// different threads (the document's and the render job's copy), so counts
// change under the lock.
struct ShareTable {
  std::mutex lock;
  ShareCounts holders;
};

ShareTable& Shares() {
  static ShareTable table;
  return table;
}

thread_local bool sharingCopies = false;

// Protected access for the free functions of element_sharing.h.
struct ElementAccess : Tag {
  static void* Data(Tag* tag) { return tag->*(&ElementAccess::data_); }
};

// Lets go of a shared array: null when other tags still hold it, else it is
// the caller's to free.
void DropShare(void** data) {
  ShareTable& table = Shares();
  std::lock_guard<std::mutex> guard(table.lock);
  int32_t* count = table.holders.Find(*data);
  if (!count) return;
  if (--*count == 0) {
    table.holders.Erase(*data);
  } else {
    *data = nullptr;
  }
}

// Makes a shared array the caller's own, copying it while others hold it;
// false when memory runs out (the array stays shared then).
bool TakeOwnership(void** data, int32_t count, int32_t size) {
  ShareTable& table = Shares();
  std::lock_guard<std::mutex> guard(table.lock);
  int32_t* held = table.holders.Find(*data);
  if (!held) return true;
  if (*held == 1) {
    table.holders.Erase(*data);
    return true;
  }
  void* own = MemAllocArray(count, size, kElementsTag);
  if (!own) return false;
  std::memcpy(own, *data, size_t(count) * size_t(size));
  --*held;
  *data = own;
  return true;
}

}  // namespace

SharedElementCopies::SharedElementCopies() : outer_(!sharingCopies) {
  sharingCopies = true;
}

SharedElementCopies::~SharedElementCopies() {
  if (outer_) sharingCopies = false;
}

const void* ReadTagElements(Tag* tag) {
  return tag ? ElementAccess::Data(tag) : nullptr;
}

bool TagSharesElements(Tag* tag) {
  if (!tag || !ElementAccess::Data(tag)) return false;
  ShareTable& table = Shares();
  std::lock_guard<std::mutex> guard(table.lock);
  const int32_t* count = table.holders.Find(ElementAccess::Data(tag));
  return count && *count > 1;
}

void PrefetchShareCounts(Tag* first) {
  const auto* slots = static_cast<const char*>(publishedSlots.load(std::memory_order_relaxed));
  const int32_t shift = publishedShift.load(std::memory_order_relaxed);
  // Read apart from each other, the two may not match yet on the first growth.
  if (!slots || shift >= 64) return;
  for (Tag* tag = first; tag; tag = tag->GetNext()) {
    const void* data = ElementAccess::Data(tag);
    if (data) __builtin_prefetch(slots + HomeSlot(data, shift) * sizeof(ShareCounts::Slot));
  }
}

Tag::~Tag() {
  if (capacity_ == kSharedCapacity) DropShare(&data_);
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
  if (capacity_ == kSharedCapacity) {
    if (!TakeOwnership(&data_, count_, GetElementSize())) return nullptr;
    capacity_ = count_;
  }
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
  if (destination->data_ == data_) return;  // shared already
  if (destination->capacity_ == kSharedCapacity) {
    if (!TakeOwnership(&destination->data_, destination->count_, size)) return;
    destination->capacity_ = destination->count_;
  }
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
  if (capacity_ == kSharedCapacity) DropShare(&data_);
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
  const bool share = sharingCopies && data_ && count_ > 0 && GetElementSize() > 0 && ShareableType(GetType());
  const int32_t allocated = share ? 0 : count_;
  const TypeEntry* entry = GetTypeEntry();
  if (entry && entry->pointer) {
    clone = reinterpret_cast<TagAllocator>(entry->pointer)();
    if (!clone) return nullptr;
    clone->SetTypeEntry(entry);
    if (!clone->AllocateElements(allocated)) {
      clone->Delete(1);
      return nullptr;
    }
  } else {
    clone = AllocTag(GetType(), allocated);
    if (!clone) return nullptr;
  }
  if (share && clone->GetElementSize() == GetElementSize()) {
    ShareTable& shares = Shares();
    std::lock_guard<std::mutex> guard(shares.lock);
    if (capacity_ == kSharedCapacity) {
      ++shares.holders[data_];
    } else {
      shares.holders[data_] = 2;
      capacity_ = kSharedCapacity;
    }
    clone->data_ = data_;
    clone->count_ = count_;
    clone->capacity_ = kSharedCapacity;
  }
  if (keepStamp) clone->SetStamp(GetStamp());
  CopyTo(clone, table);
  return clone;
}

int32_t Tag::Resize(int32_t newCount, int32_t oldCount, const int32_t* table) {
  const int32_t size = GetElementSize();
  if (size == 0 || newCount < 0) return 0;
  if (newCount == count_) return 1;
  if (capacity_ == kSharedCapacity) {
    if (!TakeOwnership(&data_, count_, size)) return 0;
    capacity_ = count_;
  }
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
  if (capacity_ == kSharedCapacity) {
    if (!TakeOwnership(&data_, count_, int32_t(size))) return 0;
    capacity_ = count_;
  }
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
    if (capacity_ == kSharedCapacity) DropShare(&data_);
    MemFreePtr(&data_);
    count_ = 0;
    capacity_ = 0;
    result = 1;
  }
  MemFreePtr(&table);
  return result;
}

}  // namespace vorlan
