#pragma once
// All dynamic memory of the program. Every block names a tag for its call site,
// comes zeroed and carries a check word in front of it that release verifies.
// Small blocks come from pools that carve large system chunks; blocks above
// kMemPoolLimit come straight from the system. One memory lock serialises the
// pools; it may be held when the global lock is taken, never the other way round.
// Each thread keeps released small blocks and its tag counts in a cache of its
// own, so that the common allocation and release do not take the memory lock.
#include <cstddef>
#include <cstdint>

namespace vorlan {

class MemoryPool;

// Rounded sizes (header included) above this come from the system, not a pool.
inline constexpr int32_t kMemPoolLimit = 32768;
// Bytes in front of a tracked block. 16 keeps every block 16-byte aligned; the
// check word is the last 32-bit word, directly in front of the block.
inline constexpr int32_t kBlockHeaderBytes = 16;
// Rounded sizes must stay below this: the size bits of the check word end at bit 29.
inline constexpr int32_t kMaxBlockSize = 1 << 30;

// Tracked, zeroed block; general pool, or system block when large. Null when
// out of memory or for a size of 0 or less.
void* MemAlloc(int32_t size, int32_t tag);
void* MemAllocUntagged(int32_t size);
void* MemAllocRaw(int32_t size, int32_t tag);
// count * elementSize with the product checked; null when it overflows.
void* MemAllocArray(int32_t count, int32_t elementSize, int32_t tag);
// Checked product for callers that size a block from a count; false on overflow
// or when the result could not be allocated at all.
bool MemArraySize(int32_t count, int32_t elementSize, int32_t* size);

// Release a MemAlloc block; null is ignored. A damaged or already released block
// is reported to the developer sink and abandoned, never freed.
void MemFree(void* block);
// The argument is always the address of the pointer to release and clear, for
// any pointer type: MemFreePtr(&object).
void MemFreePtr(void** block);
template <class T>
void MemFreePtr(T** block) {
  if (!block) return;
  void* p = const_cast<void*>(static_cast<const void*>(*block));
  MemFreePtr(&p);
  *block = nullptr;
}

// As MemAlloc, but small blocks come from the block pool (large arrays of the
// geometry and file-filter code).
void* MemAllocBlock(int32_t size, int32_t tag);
void MemFreeBlock(void** block);
template <class T>
void MemFreeBlock(T** block) {
  if (!block) return;
  void* p = const_cast<void*>(static_cast<const void*>(*block));
  MemFreeBlock(&p);
  *block = nullptr;
}

// Private pools: many small records of one lifetime, released all at once.
// chunkBytes 0 takes the pools' standard chunks; a pool for hundreds of MB
// (a render frame) takes chunks of kLargePoolChunkBytes, each mapped on 2 MB
// pages (see SystemTryMapLarge).
inline constexpr int32_t kLargePoolChunkBytes = 2 << 20;
MemoryPool* PoolCreate(int32_t chunkBytes = 0);
void PoolDestroy(MemoryPool** pool);
// Untracked block (no header; the caller remembers the size). Zeroed only when
// clear is set. A null pool gives null.
void* PoolAlloc(MemoryPool* pool, int32_t size, bool clear);
void PoolFree(MemoryPool* pool, void** block, int32_t size);
template <class T>
void PoolFree(MemoryPool* pool, T** block, int32_t size) {
  if (!block) return;
  void* p = const_cast<void*>(static_cast<const void*>(*block));
  PoolFree(pool, &p, size);
  *block = nullptr;
}
// Block with the check word in front; zeroed only when clear is set.
void* PoolAllocTracked(MemoryPool* pool, int32_t size, bool clear);
void PoolFreeTracked(MemoryPool* pool, void** block);
template <class T>
void PoolFreeTracked(MemoryPool* pool, T** block) {
  if (!block) return;
  void* p = const_cast<void*>(static_cast<const void*>(*block));
  PoolFreeTracked(pool, &p);
  *block = nullptr;
}

void MemCompact();        // compacts the general pool
void MemCompactBlocks();  // compacts the block pool
void MemTrim();           // gives back the large mappings kept for reuse

int32_t InitMemory();
void ExitMemory();

// Zeroed system block. When the system refuses: purge unused resources, compact,
// and on the GUI thread ask the user whether to repeat (never under the memory
// lock); elsewhere retry once. Null when it still fails.
void* SystemAlloc(int32_t size);
void SystemFree(void* block);
// One zeroed request to the system: no purge, no retry, no question.
void* SystemTryAlloc(size_t size);
// Like SystemTryAlloc for large blocks, mapped on its own and aligned to 2 MB
// with the system asked for 2 MB pages: a first-touched 4 KB page costs about
// 10 us in a virtual machine, a 2 MB page about as much as clearing it. The
// mapping's length goes to *mapped; give the block back with SystemUnmap,
// which keeps it for a later call (up to an eighth of the memory, at most
// 1 GB) until MemTrim or a refused allocation.
void* SystemTryMapLarge(size_t size, size_t* mapped);
void SystemUnmap(void* block, size_t mapped);

// Check word handling. The word holds 5 in bits 0-2, the rounded size in bits
// 3-29, and copies of size bits 8 and 16 in bits 30 and 31.
uint32_t BlockHeaderWord(int32_t roundedSize);
bool BlockHeaderValid(uint32_t word);
// Validates the header in front of block; returns the header address and the
// rounded size, or null for a damaged header.
void* CheckBlockHeader(void* block, int32_t* size);
// Writes the check word at the end of the header and returns the block address.
void* WriteBlockHeader(void* header, int32_t roundedSize);
// size + headerBytes rounded up to a multiple of 8 (at least 8). False for a
// size of 0 or less and for results of kMaxBlockSize or more (developer text).
bool RoundBlockSize(int32_t* size, int32_t headerBytes);

// Live tracked blocks per tag (MemAlloc and MemAllocBlock), for finding leaks.
struct MemUsage {
  int64_t blocks = 0;
  int64_t bytes = 0;  // rounded sizes, headers included
};
MemUsage MemGetTagUsage(int32_t tag);
MemUsage MemGetTotalUsage();
// Live tracked blocks that came straight from the system.
int32_t MemSystemBlockCount();
// Sends one "Block type %li hangs with %li bytes!" line per tag with live blocks to
// the developer sink; returns the number of such tags.
int32_t MemReportLeaks();
// Free physical memory and the pools' chunk and free-block counts, to the developer sink.
void MemReportStatus();

// Called when the system refuses memory, before asking or retrying. The resource
// cache installs its purge here; the default does nothing.
using PurgeHook = void (*)();
PurgeHook SetPurgeHook(PurgeHook hook);
void PurgeUnusedResources();

// Requests of the calling thread that MemAlloc, MemAllocBlock, the pools or
// SystemAlloc finally refused for lack of memory, injected failures included
// (a size out of range is no shortage). An operation that failed compares it
// before and after to tell a shortage from bad input.
uint32_t MemRefusalCount();

// Test hooks. The countdown makes the n-th following allocation request
// (MemAlloc, MemAllocBlock, pool allocations, SystemAlloc) return null at once,
// and the `failures` requests after it as well (-1: every one until reset);
// n = 0 switches it off. No purge, no question.
void SetAllocFailureCountdown(int32_t n, int32_t failures = 1);
// The next n requests to the system are refused, as if memory ran out, so the
// purge, retry and question run.
void SetSystemAllocRefusals(int32_t n);

}  // namespace vorlan
