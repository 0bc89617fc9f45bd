#pragma once
// Cleared arrays of render records from a frame pool.
#include <cstdint>
#include <limits>

#include "platform/os/memory.h"

namespace vorlan {

// count cleared records; null for a count of 0 or less, a size beyond what the
// pool takes, or without memory.
template <class T>
T* PoolAllocRecords(MemoryPool* pool, int32_t count) {
  if (count <= 0) return nullptr;
  const int64_t bytes = int64_t(count) * int64_t(sizeof(T));
  if (bytes > std::numeric_limits<int32_t>::max()) return nullptr;
  return static_cast<T*>(PoolAlloc(pool, int32_t(bytes), true));
}

}  // namespace vorlan
