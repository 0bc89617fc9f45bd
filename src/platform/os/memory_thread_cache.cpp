#include "platform/os/memory_thread_cache.h"

#include <algorithm>
#include <new>
#include <thread>

namespace vorlan {

namespace {

void*& NextOf(void* block) { return *static_cast<void**>(block); }

}  // namespace

thread_local ThreadCache* ThreadCache::current = nullptr;
thread_local bool ThreadCache::ended = false;

// Makes the thread's cache on first use and hands its blocks and counts back
// when the thread ends. Releases after that go the locked way.
struct ThreadCache::Owner {
  ThreadCache* cache;
  Owner() : cache(new (std::nothrow) ThreadCache) { current = cache; }
  ~Owner() {
    current = nullptr;
    ended = true;
    delete cache;
  }
};

void TagCounts::AddInto(TagCounts* sum) const {
  for (const auto& [tag, usage] : tags_) {
    MemUsage& to = sum->tags_[tag];
    to.blocks += usage.blocks;
    to.bytes += usage.bytes;
  }
  sum->total_.blocks += total_.blocks;
  sum->total_.bytes += total_.bytes;
}

MemUsage TagCounts::Of(int32_t tag) const {
  const auto found = tags_.find(tag);
  return found == tags_.end() ? MemUsage{} : found->second;
}

void ThreadCache::SpinLock::Wait() {
  // Only a thread emptying or adding up the caches competes; it is quick.
  do {
    while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
  } while (held_.exchange(true, std::memory_order_acquire));
}

ThreadCache* ThreadCache::Make() {
  if (ended) return nullptr;
  thread_local Owner owner;
  return current;
}

ThreadCache::ThreadCache() {
  MemoryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  next_ = state.caches;
  if (next_) next_->previous_ = this;
  state.caches = this;
}

ThreadCache::~ThreadCache() {
  MemoryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  for (int32_t pool = 0; pool < kPools; ++pool) Empty(state, pool);
  {
    std::lock_guard<SpinLock> own(lock_);
    counts_.AddInto(&state.retired);
  }
  if (previous_) previous_->next_ = next_;
  else state.caches = next_;
  if (next_) next_->previous_ = previous_;
}

// Small blocks come in bigger batches; a batch stays near 4 KB.
int32_t ThreadCache::BatchOf(int32_t poolBytes) { return std::clamp(4096 / poolBytes, 2, 32); }

MemoryPool* ThreadCache::PoolOf(MemoryState& state, int32_t pool) {
  return pool == 0 ? &state.general : &state.blocks;
}

void* ThreadCache::Detach(Bucket& bucket, int32_t n) {
  void* chain = bucket.head;
  void* last = nullptr;
  for (int32_t i = 0; i < n && bucket.head; ++i) {
    last = bucket.head;
    bucket.head = NextOf(last);
    --bucket.count;
  }
  if (last) NextOf(last) = nullptr;
  return last ? chain : nullptr;
}

void ThreadCache::Release(MemoryState& state, int32_t pool, void* chain, int32_t poolBytes) {
  MemoryPool* to = PoolOf(state, pool);
  while (chain) {
    void* block = chain;
    chain = NextOf(block);
    to->Free(block, poolBytes);
  }
}

void* ThreadCache::Take(int32_t pool, int32_t poolBytes, int32_t tag, int32_t bytes, bool single) {
  Bucket& bucket = BucketOf(pool, poolBytes);
  {
    std::lock_guard<SpinLock> guard(lock_);
    if (void* block = Detach(bucket, 1)) {
      counts_.Add(tag, bytes, 1);
      return block;
    }
  }
  // Empty: one piece of a whole batch from the pool, cut up here.
  MemoryState& state = State();
  const int32_t batch = single ? 1 : BatchOf(poolBytes);
  char* piece;
  {
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    piece = static_cast<char*>(PoolOf(state, pool)->Alloc(batch * poolBytes));
  }
  if (!piece) return nullptr;
  std::lock_guard<SpinLock> guard(lock_);
  for (int32_t i = 1; i < batch; ++i) {
    void* block = piece + int64_t(i) * poolBytes;
    NextOf(block) = bucket.head;
    bucket.head = block;
    ++bucket.count;
  }
  counts_.Add(tag, bytes, 1);
  return piece;
}

void ThreadCache::Put(int32_t pool, void* header, int32_t poolBytes, int32_t tag, int32_t bytes) {
  Bucket& bucket = BucketOf(pool, poolBytes);
  const int32_t batch = BatchOf(poolBytes);
  void* surplus = nullptr;
  {
    std::lock_guard<SpinLock> guard(lock_);
    counts_.Add(tag, bytes, -1);
    NextOf(header) = bucket.head;
    bucket.head = header;
    ++bucket.count;
    // Keeps up to two batches, so that alternating takes and releases at the
    // limit do not go to the pool each time.
    if (bucket.count > 2 * batch) surplus = Detach(bucket, bucket.count - batch);
  }
  if (!surplus) return;
  MemoryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  Release(state, pool, surplus, poolBytes);
}

void ThreadCache::Count(int32_t tag, int32_t bytes, int32_t sign) {
  std::lock_guard<SpinLock> guard(lock_);
  counts_.Add(tag, bytes, sign);
}

void ThreadCache::Empty(MemoryState& state, int32_t pool) {
  for (int32_t i = 0; i < kBuckets; ++i) {
    void* chain;
    {
      std::lock_guard<SpinLock> guard(lock_);
      chain = buckets_[pool][i].head;
      buckets_[pool][i] = Bucket();
    }
    Release(state, pool, chain, (i + 1) * MemoryPool::kGranule);
  }
}

void ThreadCache::EmptyAll(MemoryState& state, int32_t pool) {
  for (ThreadCache* cache = state.caches; cache; cache = cache->next_) cache->Empty(state, pool);
}

// All caches are locked before the first is read, so that the sum is one
// moment's: a block taken in one thread and released in another is never
// seen released but not taken.
void ThreadCache::LockAll(MemoryState& state) {
  for (ThreadCache* cache = state.caches; cache; cache = cache->next_) cache->lock_.lock();
}

void ThreadCache::UnlockAll(MemoryState& state) {
  for (ThreadCache* cache = state.caches; cache; cache = cache->next_) cache->lock_.unlock();
}

void ThreadCache::SumAll(MemoryState& state, TagCounts* sum) {
  LockAll(state);
  for (ThreadCache* cache = state.caches; cache; cache = cache->next_) cache->counts_.AddInto(sum);
  UnlockAll(state);
}

MemUsage ThreadCache::SumTag(MemoryState& state, int32_t tag) {
  MemUsage sum = state.retired.Of(tag);
  LockAll(state);
  for (ThreadCache* cache = state.caches; cache; cache = cache->next_) {
    const MemUsage usage = cache->counts_.Of(tag);
    sum.blocks += usage.blocks;
    sum.bytes += usage.bytes;
  }
  UnlockAll(state);
  return sum;
}

}  // namespace vorlan
