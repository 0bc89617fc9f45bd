#include "platform/os/memory.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/os/debug_trace.h"
#include "platform/os/hook.h"
#include "platform/os/memory_pool.h"
#include "platform/os/memory_state.h"
#include "platform/os/memory_thread_cache.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

// The check word helpers, here where the allocation paths can inline them
// (the public ones may be interposed in position-independent code).
inline uint32_t HeaderWord(int32_t roundedSize) {
  const uint32_t size = uint32_t(roundedSize) & 0x3FFFFFF8u;
  return size | 5u | (((size >> 8) & 1u) << 30) | (((size >> 16) & 1u) << 31);
}

inline bool HeaderWordValid(uint32_t word) {
  return (word & 7u) == 5u && ((word >> 30) & 1u) == ((word >> 8) & 1u) &&
         ((word >> 31) & 1u) == ((word >> 16) & 1u) && (word & 0x3FFFFFF8u) != 0;
}

inline void* CheckHeader(void* block, int32_t* size) {
  if (!block) return nullptr;
  uint32_t word;
  std::memcpy(&word, static_cast<char*>(block) - sizeof(word), sizeof(word));
  if (!HeaderWordValid(word)) return nullptr;
  if (size) *size = int32_t(word & 0x3FFFFFF8u);
  return static_cast<char*>(block) - kBlockHeaderBytes;
}

inline void* WriteHeader(void* header, int32_t roundedSize) {
  char* block = static_cast<char*>(header) + kBlockHeaderBytes;
  const uint32_t word = HeaderWord(roundedSize);
  std::memcpy(block - sizeof(word), &word, sizeof(word));
  return block;
}

// String table entries of the out-of-memory questions.
constexpr int32_t kStrNotEnoughRepeat = 12;
constexpr int32_t kStrNotEnough = 5;

Hook<PurgeHook> purgeHook;

// Injected failures for tests.
std::mutex failureMutex;
std::atomic<bool> failureArmed{false};
int32_t failureSkip = 0;
int32_t failuresLeft = 0;
std::atomic<int32_t> systemRefusals{0};

// Requests each thread saw refused, so a failed operation can tell a shortage
// from bad input.
thread_local uint32_t refusalsHere = 0;

void* Refused() {
  ++refusalsHere;
  return nullptr;
}

bool InjectedFailure() {
  if (!failureArmed.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> guard(failureMutex);
  if (!failureArmed.load()) return false;
  if (failureSkip > 0) {
    --failureSkip;
    return false;
  }
  if (failuresLeft > 0 && --failuresLeft == 0) failureArmed.store(false);
  return true;
}

// Counts in the calling thread's cache; the locked way once it is gone.
void Account(int32_t tag, int32_t bytes, int32_t sign) {
  if (ThreadCache* cache = ThreadCache::Current()) {
    cache->Count(tag, bytes, sign);
    return;
  }
  MemoryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  state.retired.Add(tag, bytes, sign);
}

// Large mappings given back are kept for the next ones, up to a share of the
// memory: a render takes the same frame chunks again for every frame and
// picture, and a kept page is written at memory speed, where a fresh one is
// cleared by the system first (slowly on a virtual machine's memory that the
// host has not backed yet).
struct KeptMappings {
  std::mutex lock;
  std::vector<std::pair<void*, size_t>> blocks;
  size_t bytes = 0;
  size_t limit = 0;
};

KeptMappings& Kept() {
  static KeptMappings* kept = [] {
    auto* k = new KeptMappings;
    struct sysinfo info {};
    const uint64_t total = sysinfo(&info) == 0 ? uint64_t(info.totalram) * (info.mem_unit ? info.mem_unit : 1) : 0;
    k->limit = size_t(std::min<uint64_t>(total / 8, uint64_t(1) << 30));
    return k;
  }();
  return *kept;
}

bool KeepMapping(void* block, size_t mapped) {
  KeptMappings& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  if (kept.bytes + mapped > kept.limit) return false;
  kept.blocks.emplace_back(block, mapped);
  kept.bytes += mapped;
  return true;
}

// A kept mapping of exactly length (frames ask for the same sizes again).
void* TakeKeptMapping(size_t length, size_t* mapped) {
  KeptMappings& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  for (size_t i = kept.blocks.size(); i-- > 0;) {
    if (kept.blocks[i].second != length) continue;
    void* block = kept.blocks[i].first;
    *mapped = length;
    kept.bytes -= length;
    kept.blocks[i] = kept.blocks.back();
    kept.blocks.pop_back();
    return block;
  }
  return nullptr;
}

void ReleaseKeptMappings() {
  KeptMappings& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  for (const auto& [block, mapped] : kept.blocks) munmap(block, mapped);
  kept.blocks.clear();
  kept.bytes = 0;
}

// After the system refused memory, outside the memory lock: purge, compact, and
// either ask the user (GUI thread) or allow one more try (workers). True: try again.
bool RetryAfterRefusal(int32_t attempt) {
  PurgeUnusedResources();
  ReleaseKeptMappings();
  // Both compactions first give back what every thread's cache keeps.
  MemCompact();
  MemCompactBlocks();
  if (!IsGuiThread()) return attempt == 0;
  char text[kResStringSize];
  LoadResString(kStrNotEnoughRepeat, text);
  PromptRequest question;
  question.text = text;
  question.style = PROMPT_OKCANCEL | PROMPT_ICONSTOP;
  if (Prompt(question) == ANSWER_OK) return true;
  LoadResString(kStrNotEnough, text);
  PromptRequest notice;
  notice.text = text;
  notice.style = PROMPT_OK;
  Prompt(notice);
  return false;
}

// 0 for the general pool, 1 for the block pool, -1 for any other.
int32_t CachedPoolIndex(const MemoryPool* pool) {
  MemoryState& state = State();
  return pool == &state.general ? 0 : pool == &state.blocks ? 1 : -1;
}

BlockHeader* HeaderOf(void* block) {
  return static_cast<BlockHeader*>(static_cast<void*>(static_cast<char*>(block) - kBlockHeaderBytes));
}

void* FinishHeader(void* memory, MemoryPool* pool, int32_t rounded, int32_t tag) {
  BlockHeader* header = static_cast<BlockHeader*>(memory);
  header->pool = pool;
  header->tag = tag;
  return WriteHeader(header, rounded);
}

// A small block of a global pool from the calling thread's cache; null when
// the block is not one the caches keep, or when the pool cannot get memory.
void* TakeCached(MemoryPool* pool, int32_t rounded, int32_t tag, bool retry, bool* cached) {
  const int32_t index = CachedPoolIndex(pool);
  const int32_t poolBytes = MemoryPool::RoundSize(rounded);
  ThreadCache* cache = index >= 0 && poolBytes <= ThreadCache::kLargestCached ? ThreadCache::Current() : nullptr;
  *cached = cache != nullptr;
  if (!cache) return nullptr;
  void* memory = cache->Take(index, poolBytes, tag, rounded, retry);
  if (!memory) return nullptr;
  std::memset(memory, 0, size_t(poolBytes));
  return FinishHeader(memory, pool, rounded, tag);
}

// A tracked block of `pool` (a system block when pool is null) under the lock.
void* TakeTracked(MemoryPool* pool, int32_t rounded, int32_t tag, bool clear, bool account) {
  MemoryState& state = State();
  void* memory;
  {
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    memory = pool ? pool->Alloc(rounded) : SystemTryAlloc(size_t(rounded));
    if (!memory) return nullptr;
    if (!pool) state.systemBlocks.insert(memory);
  }
  // System blocks come zeroed already.
  if (pool && clear) std::memset(memory, 0, size_t(MemoryPool::RoundSize(rounded)));
  if (account) Account(tag, rounded, 1);
  return FinishHeader(memory, pool, rounded, tag);
}

// Tracked allocation with the refusal handling. With `largeFromSystem`, blocks
// whose rounded size passes the pool limit come from the system instead.
void* AllocTracked(MemoryPool* pool, int32_t size, int32_t tag, bool clear, bool account,
                   bool largeFromSystem) {
  if (InjectedFailure()) return Refused();
  int32_t rounded = size;
  if (!RoundBlockSize(&rounded, kBlockHeaderBytes)) return nullptr;
  if (largeFromSystem && rounded > kMemPoolLimit) pool = nullptr;
  for (int32_t attempt = 0;; ++attempt) {
    bool cached = false;
    if (account && clear) {
      if (void* block = TakeCached(pool, rounded, tag, attempt > 0, &cached)) return block;
    }
    if (!cached) {
      if (void* block = TakeTracked(pool, rounded, tag, clear, account)) return block;
    }
    if (!RetryAfterRefusal(attempt)) return Refused();
  }
}

// Release of a small block of a global pool into the calling thread's cache.
// False when the block is none the caches keep (or its check word is bad), so
// that the locked way decides and reports.
bool FreeCached(void* block, const MemoryPool* allowedA, const MemoryPool* allowedB) {
  ThreadCache* cache = ThreadCache::Current();
  if (!cache) return false;
  // The header is read only where it is known to be a global pool's.
  MemoryState& state = State();
  BlockHeader* header = HeaderOf(block);
  const int32_t index = state.chunks.PoolAt(header, kBlockHeaderBytes);
  MemoryPool* pool = index == 0 ? &state.general : index == 1 ? &state.blocks : nullptr;
  if (!pool || (pool != allowedA && pool != allowedB) || header->pool != pool) return false;
  int32_t size = 0;
  if (!CheckHeader(block, &size)) return false;
  const int32_t poolBytes = MemoryPool::RoundSize(size);
  if (poolBytes > ThreadCache::kLargestCached) return false;
  header->check = kReleasedWord;
  cache->Put(index, header, poolBytes, header->tag, size);
  return true;
}

// Releases a tracked block into the pool its header names, when that is one of
// `allowed`; anything else is reported and abandoned.
void FreeTracked(void** pointer, MemoryPool* allowedA, MemoryPool* allowedB, bool account) {
  if (!pointer || !*pointer) return;
  void* block = *pointer;
  *pointer = nullptr;
  if (account && FreeCached(block, allowedA, allowedB)) return;
  MemoryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  BlockHeader* header = HeaderOf(block);
  // The header is read only where it is known to be ours: a live system block
  // or a chunk of one of the allowed pools.
  const bool systemBlock = state.systemBlocks.count(header) != 0;
  MemoryPool* owner = systemBlock            ? nullptr
                      : allowedA->Owns(header) ? allowedA
                      : allowedB->Owns(header) ? allowedB
                                               : nullptr;
  int32_t size = 0;
  if ((!systemBlock && !owner) || header->pool != owner || !CheckBlockHeader(block, &size)) {
    DebugTrace("Memory overwritten");
    return;
  }
  if (account) Account(header->tag, size, -1);
  header->check = kReleasedWord;
  if (systemBlock) {
    state.systemBlocks.erase(header);
    SystemFree(header);
  } else {
    owner->Free(header, size);
  }
}

MemoryPool* GeneralPool() { return &State().general; }

// Under the memory lock: the counts of ended and of live threads together.
TagCounts AllCounts(MemoryState& state) {
  TagCounts sum;
  state.retired.AddInto(&sum);
  ThreadCache::SumAll(state, &sum);
  return sum;
}
MemoryPool* BlockPool() { return &State().blocks; }

}  // namespace

uint32_t BlockHeaderWord(int32_t roundedSize) { return HeaderWord(roundedSize); }
bool BlockHeaderValid(uint32_t word) { return HeaderWordValid(word); }
void* CheckBlockHeader(void* block, int32_t* size) { return CheckHeader(block, size); }
void* WriteBlockHeader(void* header, int32_t roundedSize) { return WriteHeader(header, roundedSize); }

bool RoundBlockSize(int32_t* size, int32_t headerBytes) {
  if (!size || *size <= 0) return false;
  // Checked before adding, so that a size near 2^31 cannot wrap to a tiny block.
  if (headerBytes < 0 || headerBytes > 64 || *size > kMaxBlockSize - 8 - headerBytes) {
    DebugTrace("SizeError in MemoryModule.....");
    return false;
  }
  *size = (*size + headerBytes + 7) & ~7;
  return true;
}

bool MemArraySize(int32_t count, int32_t elementSize, int32_t* size) {
  if (count < 0 || elementSize < 0) return false;
  const int64_t product = int64_t(count) * int64_t(elementSize);
  if (product > kMaxBlockSize - 8 - kBlockHeaderBytes) return false;
  if (size) *size = int32_t(product);
  return true;
}

void* MemAllocRaw(int32_t size, int32_t tag) {
  return AllocTracked(GeneralPool(), size, tag, true, true, true);
}

void* MemAlloc(int32_t size, int32_t tag) { return MemAllocRaw(size, tag); }
void* MemAllocUntagged(int32_t size) { return MemAllocRaw(size, 0); }

void* MemAllocArray(int32_t count, int32_t elementSize, int32_t tag) {
  int32_t size = 0;
  if (!MemArraySize(count, elementSize, &size)) {
    DebugTrace("SizeError in MemoryModule.....");
    return nullptr;
  }
  return MemAllocRaw(size, tag);
}

void MemFree(void* block) { MemFreePtr(&block); }

void MemFreePtr(void** block) { FreeTracked(block, GeneralPool(), BlockPool(), true); }

void* MemAllocBlock(int32_t size, int32_t tag) {
  return AllocTracked(BlockPool(), size, tag, true, true, true);
}

void MemFreeBlock(void** block) { FreeTracked(block, BlockPool(), GeneralPool(), true); }

MemoryPool* PoolCreate(int32_t chunkBytes) {
  void* memory = MemAllocUntagged(int32_t(sizeof(MemoryPool)));
  if (!memory) return nullptr;
  return chunkBytes > 0 ? new (memory) MemoryPool(chunkBytes) : new (memory) MemoryPool;
}

void PoolDestroy(MemoryPool** pool) {
  if (!pool || !*pool) return;
  {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    (*pool)->~MemoryPool();
  }
  MemFreePtr(pool);
}

void* PoolAlloc(MemoryPool* pool, int32_t size, bool clear) {
  if (!pool || size <= 0 || size > kMaxBlockSize - MemoryPool::kGranule) return nullptr;
  if (InjectedFailure()) return Refused();
  for (int32_t attempt = 0;; ++attempt) {
    void* block;
    {
      std::lock_guard<std::recursive_mutex> guard(State().lock);
      block = pool->Alloc(size);
    }
    // Cleared outside the lock: a picture's workers make their line buffers
    // side by side.
    if (block) {
      if (clear) std::memset(block, 0, size_t(size));
      return block;
    }
    if (!RetryAfterRefusal(attempt)) return Refused();
  }
}

void PoolFree(MemoryPool* pool, void** block, int32_t size) {
  if (!block || !*block) return;
  if (pool) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    pool->Free(*block, size);
  }
  *block = nullptr;
}

void* PoolAllocTracked(MemoryPool* pool, int32_t size, bool clear) {
  if (!pool) return nullptr;
  return AllocTracked(pool, size, 0, clear, false, false);
}

void PoolFreeTracked(MemoryPool* pool, void** block) {
  if (!pool) {
    if (block) *block = nullptr;
    return;
  }
  FreeTracked(block, pool, pool, false);
}

// Blocks waiting in the threads' caches go back first, so that they can merge.
void MemCompact() {
  MemoryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  ThreadCache::EmptyAll(state, 0);
  state.general.Compact();
}

void MemCompactBlocks() {
  MemoryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  ThreadCache::EmptyAll(state, 1);
  state.blocks.Compact();
}

void MemTrim() { ReleaseKeptMappings(); }

int32_t InitMemory() {
  // The lock and the empty pools exist from process start; nothing to undo here.
  State();
  return 1;
}

void ExitMemory() {}

void* SystemTryAlloc(size_t size) {
  if (size == 0) return nullptr;
  for (int32_t left = systemRefusals.load(); left > 0;) {
    if (systemRefusals.compare_exchange_weak(left, left - 1)) return nullptr;
  }
  return std::calloc(1, size);
}

void* SystemTryMapLarge(size_t size, size_t* mapped) {
  constexpr size_t kLargePage = size_t(2) << 20;
  *mapped = 0;
  if (size == 0) return nullptr;
  for (int32_t left = systemRefusals.load(); left > 0;) {
    if (systemRefusals.compare_exchange_weak(left, left - 1)) return nullptr;
  }
  const size_t length = (size + kLargePage - 1) & ~(kLargePage - 1);
  if (void* kept = TakeKeptMapping(length, mapped)) return kept;
  // Mapped one large page longer, then trimmed to an aligned start.
  void* raw = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  char* start = static_cast<char*>(raw);
  char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1));
  if (aligned > start) munmap(start, size_t(aligned - start));
  const size_t tail = size_t(start + length + kLargePage - (aligned + length));
  if (tail > 0) munmap(aligned + length, tail);
  madvise(aligned, length, MADV_HUGEPAGE);
  *mapped = length;
  return aligned;
}

void SystemUnmap(void* block, size_t mapped) {
  if (block && !KeepMapping(block, mapped)) munmap(block, mapped);
}

void* SystemAlloc(int32_t size) {
  if (size < 1) return nullptr;
  if (InjectedFailure()) return Refused();
  for (int32_t attempt = 0;; ++attempt) {
    if (void* block = SystemTryAlloc(size_t(size))) return block;
    if (!RetryAfterRefusal(attempt)) return Refused();
  }
}

void SystemFree(void* block) { std::free(block); }

MemUsage MemGetTagUsage(int32_t tag) {
  MemoryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  return ThreadCache::SumTag(state, tag);
}

MemUsage MemGetTotalUsage() {
  MemoryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  return AllCounts(state).Total();
}

int32_t MemSystemBlockCount() {
  MemoryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  return int32_t(state.systemBlocks.size());
}

int32_t MemReportLeaks() {
  MemoryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  int32_t tags = 0;
  AllCounts(state).ForEachLive([&tags](int32_t tag, const MemUsage& usage) {
    DebugTrace("Block type %li hangs with %li bytes!", long(tag), long(usage.bytes));
    ++tags;
  });
  return tags;
}

void MemReportStatus() {
  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    DebugTrace("M-Status p=%li,v=%li", long(info.freeram * unit / 1024),
               long((info.freeram + info.freeswap) * unit / 1024));
  }
  MemoryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  for (MemoryPool* pool : {GeneralPool(), BlockPool()}) {
    DebugTrace("SBlocks %li", long(pool->ChunkCount()));
    DebugTrace("FBlocks %li", long(pool->FreeBlockCount()));
  }
}

PurgeHook SetPurgeHook(PurgeHook hook) { return purgeHook.Set(hook); }

void PurgeUnusedResources() {
  purgeHook.Call();
}

void SetAllocFailureCountdown(int32_t n, int32_t failures) {
  std::lock_guard<std::mutex> guard(failureMutex);
  failureSkip = n > 0 ? n - 1 : 0;
  failuresLeft = failures == 0 ? 1 : failures;
  failureArmed.store(n > 0);
}

void SetSystemAllocRefusals(int32_t n) { systemRefusals.store(n > 0 ? n : 0); }

uint32_t MemRefusalCount() { return refusalsHere; }

}  // namespace vorlan
