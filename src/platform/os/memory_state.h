#pragma once
// The memory manager's shared state, seen by memory.cpp and the thread caches.
// Lock order: the memory lock, then a thread cache's own lock; never the other
// way round.
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/os/memory.h"
#include "platform/os/memory_chunk_map.h"
#include "platform/os/memory_pool.h"

namespace vorlan {

class ThreadCache;

// The header in front of every tracked block. The check word is last, directly
// in front of the block; the rest says where the block goes back and whose it is.
struct BlockHeader {
  MemoryPool* pool;  // null: a system block
  int32_t tag;
  uint32_t check;
};
static_assert(sizeof(BlockHeader) == kBlockHeaderBytes, "blocks must stay 16-byte aligned");

// Written over the check word on release, so that a second release is caught.
inline constexpr uint32_t kReleasedWord = 0;

// Live blocks per tag as one thread saw them come and go. A block may be taken
// in one thread and released in another, so a single thread's figures can be
// negative; only the sum over all threads means anything.
class TagCounts {
 public:
  void Add(int32_t tag, int32_t bytes, int32_t sign) {
    if (!last_ || lastTag_ != tag) {
      last_ = &tags_[tag];
      lastTag_ = tag;
    }
    last_->blocks += sign;
    last_->bytes += int64_t(sign) * bytes;
    total_.blocks += sign;
    total_.bytes += int64_t(sign) * bytes;
  }
  void AddInto(TagCounts* sum) const;
  MemUsage Of(int32_t tag) const;
  const MemUsage& Total() const { return total_; }
  // Calls visit(tag, usage) for every tag with live blocks.
  template <class Visit>
  void ForEachLive(Visit visit) const {
    for (const auto& [tag, usage] : tags_) {
      if (usage.blocks != 0) visit(tag, usage);
    }
  }

 private:
  // Entries are never erased, so the remembered last one stays valid.
  std::unordered_map<int32_t, MemUsage> tags_;
  MemUsage total_;
  MemUsage* last_ = nullptr;
  int32_t lastTag_ = 0;
};

// Process-wide state. Never destroyed: static objects may still release blocks
// while the program ends, and the system takes the chunks back at exit.
struct MemoryState {
  MemoryState() {
    general.EnterChunksIn(&chunks, 0);
    blocks.EnterChunksIn(&chunks, 1);
  }
  std::recursive_mutex lock;
  MemoryPool general;
  MemoryPool blocks;
  ChunkMap chunks{MemoryPool::StandardChunkBytes()};
  std::unordered_set<void*> systemBlocks;  // headers of live tracked system blocks
  // Counts of ended threads, and of threads whose cache is already gone.
  TagCounts retired;
  ThreadCache* caches = nullptr;  // every live thread's cache
};

// Made on first use, so that static objects may allocate before main.
inline MemoryState& State() {
  static MemoryState* state = new MemoryState;
  return *state;
}

}  // namespace vorlan
