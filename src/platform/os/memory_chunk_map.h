#pragma once
// Which chunk of the two global pools an address lies in, answerable by any
// thread without the memory lock, so that a release may read a block's header
// only where the memory is known to be a pool's (a second release of a system
// block must not read freed memory). Changed only under the memory lock.
// A chunk the map has no room for is simply not found: its blocks take the
// locked way, which checks the pools' own chunk lists.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vorlan {

class ChunkMap {
 public:
  // Chunks are entered under every 512 KB granule they touch.
  static constexpr int32_t kGranuleShift = 19;
  static constexpr int32_t kSlots = 1 << 16;
  // A lookup or an entry looks at no more slots than this from its start.
  static constexpr int32_t kMostProbes = 64;

  // Every chunk entered is `span` bytes long; others are not entered.
  explicit ChunkMap(size_t span) : span_(span) {}
  ChunkMap(const ChunkMap&) = delete;
  ChunkMap& operator=(const ChunkMap&) = delete;

  // pool 0 or 1; begin 16-byte aligned.
  void Insert(const void* begin, size_t bytes, int32_t pool);
  void Remove(const void* begin, size_t bytes, int32_t pool);
  // The pool whose chunk holds [address, address + bytes), or -1.
  int32_t PoolAt(const void* address, size_t bytes) const;

 private:
  // A slot holds 0 (empty), kRemoved, or the chunk's address with pool + 1 in
  // its low bits; all chunks have one size, so one word says everything.
  static constexpr uintptr_t kRemoved = 1;
  static constexpr uintptr_t kPoolBits = 15;

  static int32_t Home(uintptr_t granule);
  bool Holds(uintptr_t value, uintptr_t address, size_t bytes) const;

  std::atomic<uintptr_t> slots_[kSlots] = {};
  const size_t span_;
};

}  // namespace vorlan
