/*
 * Stores pointers in one contiguous block that is replaced by a larger one when full; the array
 * owns that block but not the objects its entries point to.
 */
#include "scene/pointer_array.h"

#include <cstring>

#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"

namespace vorlan {

namespace {
constexpr int32_t kDataTag = 29876;
}  // namespace

PointerArray::~PointerArray() {
  Clear();
}

void PointerArray::Clear() {
  MemFreePtr(&data_);
  count_ = 0;
  blocks_ = 0;
}

int32_t PointerArray::Append(void* pointer) {
  // With one block, entry 1024 still fits and entry 1025 moves everything to room for 2048. The
  // old data is freed only after the copy, so a failed allocation loses nothing.
  if (count_ >= blocks_ * kPointerArrayBlock) {
    const int32_t entries = (blocks_ + 1) * kPointerArrayBlock;
    void** grown = static_cast<void**>(MemAllocArray(entries, int32_t(sizeof(void*)), kDataTag));
    if (!grown) return 0;
    if (data_) std::memcpy(grown, data_, size_t(count_) * sizeof(void*));
    MemFreePtr(&data_);
    data_ = grown;
    ++blocks_;
  }
  data_[count_++] = pointer;
  return 1;
}

void* PointerArray::Get(int32_t index) const {
  if (index < 0 || index >= count_) {
    DebugTrace("PointerArray::Get: index %d outside 0..%d", index, count_ - 1);
    return nullptr;
  }
  return data_[index];
}

void PointerArray::Replace(void* oldPointer, void* newPointer) {
  for (int32_t i = 0; i < count_; ++i) {
    if (data_[i] == oldPointer) data_[i] = newPointer;
  }
}

}  // namespace vorlan
