#include "render/prepare/record_block.h"

#include <cstring>

#include "platform/os/memory.h"

namespace vorlan {

bool RecordBlock::Reserve(int64_t bytes) {
  next_ = end_ = nullptr;
  if (bytes <= 0 || bytes > kMaxBlockSize / 2) return true;
  // Every record is written before it is read; clearing would touch the
  // whole block twice.
  next_ = static_cast<char*>(PoolAlloc(pool_, int32_t(bytes), false));
  if (!next_) return false;
  end_ = next_ + bytes;
  return true;
}

void* RecordBlock::Take(int32_t bytes, bool clear) {
  const int64_t used = RecordBytes(bytes);
  if (bytes <= 0 || used > end_ - next_) return PoolAlloc(pool_, bytes, clear);
  void* record = next_;
  next_ += used;
  if (clear) std::memset(record, 0, size_t(bytes));
  return record;
}

}  // namespace vorlan
