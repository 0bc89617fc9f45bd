/*
 * Keeps the indices in one array that Add extends by a block when full, refusing whatever would
 * break the ascending order the other methods rely on.
 */
#include "scene/index_list.h"

#include <cstring>

#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"

namespace vorlan {

namespace {
constexpr int32_t kIndexListTag = 29877;
}  // namespace

void IndexList::Free() {
  MemFreePtr(&data_);
  count_ = 0;
  blocks_ = 0;
}

void IndexList::Add(int32_t index) {
  if (count_ > 0 && data_[count_ - 1] >= index) {
    DebugTrace("Data only allowed in ascending order!");
    return;
  }
  if (count_ >= blocks_ * kBlockIndices) {
    auto* grown = static_cast<int32_t*>(
        MemAllocArray((blocks_ + 1) * kBlockIndices, int32_t(sizeof(int32_t)), kIndexListTag));
    // The old array is still in place here, so a failed allocation loses nothing.
    if (!grown) return;
    if (count_ > 0) std::memcpy(grown, data_, size_t(count_) * sizeof(int32_t));
    MemFreePtr(&data_);
    data_ = grown;
    ++blocks_;
  }
  data_[count_++] = index;
}

int32_t IndexList::Get(int32_t i) const {
  return i >= 0 && i < count_ ? data_[i] : -1;
}

bool IndexList::ExtendsAtEnd(int32_t count) const {
  // In a strictly ascending list the two ends settle it: for count 10, the list 10, 11, 12 ends at
  // 10 + 3 - 1.
  return count_ > 0 && data_[0] == count && int64_t(data_[count_ - 1]) == int64_t(count) + count_ - 1 &&
         int64_t(count) + count_ <= INT32_MAX;
}

}  // namespace vorlan
