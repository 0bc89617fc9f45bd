/*
 * Keeps fixed-size elements in one pool block that Init obtains and that Append and SetAt enlarge
 * through Grow. Everything hangs on data_: while it is null, after a failed Init or after Free,
 * storing and lookups are refused. Growth moves the elements as bytes and runs no destructor, but
 * it replaces the block, so element addresses handed out earlier are no longer valid.
 */
#include "filters/kit/grow_array.h"

#include <cstring>

#include "platform/os/memory.h"
#include "platform/os/text.h"

namespace vorlan {

namespace {
constexpr int32_t kTagInitial = 214365;
constexpr int32_t kTagAppend = 214366;
constexpr int32_t kTagSetAt = 214367;
// Being above zero, the floor also keeps Append's doubling going: twice 0 would stay 0.
constexpr int32_t kMinCapacity = 5;
// SetAt leaves at least this many spare slots behind the index.
constexpr int64_t kSetAtSpare = 10;
}  // namespace

// Overwrites data_ without releasing it, so an array in use needs Free first. An element size of 0
// or less gets no storage.
void GrowArray::Init(int32_t elementSize, int32_t capacity, Destructor destructor) {
  elementSize_ = elementSize > 0 ? elementSize : 0;
  capacity_ = capacity > kMinCapacity ? capacity : kMinCapacity;
  initialCapacity_ = capacity_;
  count_ = 0;
  destructor_ = destructor;
  data_ = nullptr;
  const int64_t bytes = int64_t(capacity_) * elementSize_;
  if (elementSize_ > 0 && bytes < kMaxBlockSize)
    data_ = static_cast<uint8_t*>(MemAllocBlock(int32_t(bytes), kTagInitial));
}

// Leaves count_ alone; Free and Clear reset it, so that no element is destroyed twice.
void GrowArray::DestroyElements() {
  if (!destructor_ || !data_) return;
  for (int32_t i = 0; i < count_; ++i) destructor_(data_ + int64_t(i) * elementSize_);
}

void GrowArray::Free() {
  if (!data_) return;
  DestroyElements();
  MemFreeBlock(&data_);
  count_ = 0;
}

void GrowArray::Clear() {
  DestroyElements();
  count_ = 0;
}

bool GrowArray::Grow(int64_t capacity, int32_t tag) {
  if (!data_ || capacity > INT32_MAX) return false;
  // Worked out in 64 bits: 2^30 + 10 elements of 8 bytes would wrap to 80 in 32 bits and pass the
  // limit.
  const int64_t bytes = capacity * elementSize_;
  if (bytes >= kMaxBlockSize) return false;
  auto* storage = static_cast<uint8_t*>(MemAllocBlock(int32_t(bytes), tag));
  if (!storage) return false;
  // The old block is given up only once the new one is filled, so a failure above leaves the array
  // intact.
  MemCopy(data_, storage, int32_t(int64_t(count_) * elementSize_));
  MemFreeBlock(&data_);
  data_ = storage;
  capacity_ = int32_t(capacity);
  return true;
}

void* GrowArray::Append(const void* element) {
  if (!data_) return nullptr;
  if (count_ >= capacity_ && !Grow(int64_t(capacity_) * 2, kTagAppend)) return nullptr;
  uint8_t* slot = data_ + int64_t(count_) * elementSize_;
  // After Clear, a slot taken with a null element can still hold the bytes of an earlier one.
  if (element) MemCopy(element, slot, elementSize_);
  ++count_;
  return slot;
}

int32_t GrowArray::SetAt(int32_t index, const void* element) {
  if (index < 0 || !data_) return 0;
  if (index >= capacity_) {
    // At least doubled, where one block holds that: a table filled index by
    // index (a reader's node ids, a writer's chunk lengths) would otherwise
    // be copied once for every ten entries.
    int64_t capacity = int64_t(index) + kSetAtSpare;
    const int64_t doubled = int64_t(capacity_) * 2;
    if (doubled > capacity && doubled * elementSize_ < kMaxBlockSize) capacity = doubled;
    if (!Grow(capacity, kTagSetAt)) return 0;
  }
  if (element) MemCopy(element, data_ + int64_t(index) * elementSize_, elementSize_);
  if (index >= count_) count_ = index + 1;
  return 1;
}

void* GrowArray::Get(int32_t index) const {
  if (!data_ || index < 0 || index >= count_) return nullptr;
  return data_ + int64_t(index) * elementSize_;
}

int32_t GrowArray::IndexOf(const void* address) const {
  if (!data_ || !address) return -1;
  const auto at = reinterpret_cast<uintptr_t>(address);
  const auto begin = reinterpret_cast<uintptr_t>(data_);
  // The first test keeps the unsigned difference from wrapping for addresses before the block.
  if (at < begin || at - begin >= uint64_t(count_) * uint64_t(elementSize_)) return -1;
  return int32_t((at - begin) / uint64_t(elementSize_));
}

void* GrowArray::Find(const void* key, Compare compare) const {
  if (!data_ || !key) return nullptr;
  // With a compare function the key need not be text, so its length is not taken.
  const size_t keyLength = compare ? 0 : std::strlen(static_cast<const char*>(key));
  for (int32_t i = 0; i < count_; ++i) {
    uint8_t* element = data_ + int64_t(i) * elementSize_;
    if (compare) {
      if (compare(element, key) == 0) return element;
      continue;
    }
    // An element's text ends at its terminator or at the element's end.
    const size_t length = strnlen(reinterpret_cast<const char*>(element), size_t(elementSize_));
    // Equal lengths are required, so "Woo" does not find "Wood".
    if (length == keyLength && std::memcmp(element, key, length) == 0) return element;
  }
  return nullptr;
}

}  // namespace vorlan
