/*
 * Hands out one reusable zeroed block, cleared in place when large enough and otherwise freed and
 * replaced.
 */
#include "render/prepare/prepare_scratch.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/os/memory.h"
#include "render/prepare/prepare_blocks.h"

namespace vorlan {

PrepareScratch::~PrepareScratch() { MemFreeBlock(&block_); }

void* PrepareScratch::Cleared(int64_t bytes) {
  bytes = std::max<int64_t>(bytes, 1);
  if (bytes <= capacity_) {
    std::memset(block_, 0, size_t(bytes));
    return block_;
  }
  MemFreeBlock(&block_);
  // Reset before either failure exit, so the next call allocates again instead of clearing a
  // missing block.
  capacity_ = 0;
  if (bytes > INT32_MAX) return nullptr;
  // A new block comes cleared.
  block_ = MemAllocBlock(int32_t(bytes), kPrepareBlockTag);
  if (block_) capacity_ = bytes;
  return block_;
}

}  // namespace vorlan
