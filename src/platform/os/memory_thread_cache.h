#pragma once
// Per-thread stores of released small blocks of the general and the block pool,
// and per-thread tag counts, so that the common allocation and release meet no
// shared lock. A cache is refilled from its pool in batches and gives its
// surplus back; both go under the memory lock. Every cache has its own small
// lock, which its thread takes for each step and which the memory lock's holder
// takes to empty it (memory shortage, compaction) or to add up its counts.
#include <atomic>
#include <cstdint>

#include "platform/os/memory_state.h"

namespace vorlan {

class ThreadCache {
 public:
  // Cached pool blocks (header included) are at most this big: the bigger ones
  // are rarer and would keep too much memory away from the others.
  static constexpr int32_t kLargestCached = 2048;
  static constexpr int32_t kPools = 2;  // general, block pool

  // The calling thread's cache, made on first use; null once the thread's
  // cache is gone (its ending), when callers take the locked way.
  static ThreadCache* Current() { return current ? current : Make(); }

  // A block of poolBytes from pool `pool` (0 general, 1 block pool), counted
  // under tag with `bytes`; refilled from the pool when empty, a batch at a
  // time unless `single` (the retry after a refusal asks for no more than it
  // needs). Not cleared. Null when the pool cannot get memory.
  void* Take(int32_t pool, int32_t poolBytes, int32_t tag, int32_t bytes, bool single);
  // Takes back a released block (its check word already cleared), uncounting it.
  void Put(int32_t pool, void* header, int32_t poolBytes, int32_t tag, int32_t bytes);
  // Counts a block that went past the cache (system blocks, larger ones).
  void Count(int32_t tag, int32_t bytes, int32_t sign);

  // Under the memory lock: every thread's cached blocks of the pool go back.
  static void EmptyAll(MemoryState& state, int32_t pool);
  // Under the memory lock: the counts of every live thread added to sum.
  static void SumAll(MemoryState& state, TagCounts* sum);
  // Under the memory lock: the usage of one tag over every live thread.
  static MemUsage SumTag(MemoryState& state, int32_t tag);

  ThreadCache();
  ~ThreadCache();
  ThreadCache(const ThreadCache&) = delete;
  ThreadCache& operator=(const ThreadCache&) = delete;

 private:
  // Taken for single steps only; the memory lock is never taken while it is held.
  class SpinLock {
   public:
    void lock() {
      if (held_.exchange(true, std::memory_order_acquire)) Wait();
    }
    void unlock() { held_.store(false, std::memory_order_release); }

   private:
    void Wait();
    std::atomic<bool> held_{false};
  };

  struct Owner;
  static ThreadCache* Make();
  // The libraries are linked into programs only, so the thread's variables
  // are reached directly instead of through the dynamic loader.
  static thread_local ThreadCache* current __attribute__((tls_model("initial-exec")));
  static thread_local bool ended __attribute__((tls_model("initial-exec")));

  struct Bucket {
    void* head = nullptr;  // linked through the first word of each block
    int32_t count = 0;
  };
  static constexpr int32_t kBuckets = kLargestCached / MemoryPool::kGranule;

  static int32_t BatchOf(int32_t poolBytes);
  static MemoryPool* PoolOf(MemoryState& state, int32_t pool);
  Bucket& BucketOf(int32_t pool, int32_t poolBytes) {
    return buckets_[pool][poolBytes / MemoryPool::kGranule - 1];
  }
  // Under the cache lock: unlinks up to n blocks of the bucket as a chain.
  static void* Detach(Bucket& bucket, int32_t n);
  // Under the memory lock: a chain of blocks back into the pool.
  static void Release(MemoryState& state, int32_t pool, void* chain, int32_t poolBytes);
  static void LockAll(MemoryState& state);
  static void UnlockAll(MemoryState& state);
  // Under the memory lock: every block of this cache back into its pool.
  void Empty(MemoryState& state, int32_t pool);

  SpinLock lock_;
  Bucket buckets_[kPools][kBuckets];
  TagCounts counts_;
  ThreadCache* next_ = nullptr;
  ThreadCache* previous_ = nullptr;
};

}  // namespace vorlan
