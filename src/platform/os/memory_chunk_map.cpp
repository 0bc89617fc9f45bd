/*
 * A hash table with linear probing leads from an address to the pool that owns it. Insert stores
 * the same word under each granule a chunk touches, so PoolAt probes only from the address's own
 * granule. Remove needs the start and pool given to Insert, because it finds entries by comparing
 * that whole word.
 */
#include "platform/os/memory_chunk_map.h"

namespace vorlan {

int32_t ChunkMap::Home(uintptr_t granule) {
  // Fibonacci hashing spreads neighbouring granules over the table.
  return int32_t((uint64_t(granule) * 0x9E3779B97F4A7C15ull) >> (64 - 16));
}

bool ChunkMap::Holds(uintptr_t value, uintptr_t address, size_t bytes) const {
  if (value <= kRemoved) return false;
  const uintptr_t begin = value & ~kPoolBits;
  // Working with differences avoids address + bytes, which could wrap around.
  return address >= begin && address - begin <= span_ && bytes <= span_ - (address - begin);
}

void ChunkMap::Insert(const void* begin, size_t bytes, int32_t pool) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(begin);
  if (bytes != span_ || (start & kPoolBits) != 0) return;
  const uintptr_t value = start | uintptr_t(pool + 1);
  // For example, a 1 MB span from 0x190000 ends at 0x28FFFF and is entered under granules 3, 4 and
  // 5.
  for (uintptr_t granule = start >> kGranuleShift; granule <= (start + bytes - 1) >> kGranuleShift; ++granule) {
    for (int32_t probe = 0, slot = Home(granule); probe < kMostProbes; ++probe, slot = (slot + 1) % kSlots) {
      if (slots_[slot].load(std::memory_order_relaxed) > kRemoved) continue;
      slots_[slot].store(value, std::memory_order_release);
      break;
    }
  }
}

void ChunkMap::Remove(const void* begin, size_t bytes, int32_t pool) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(begin);
  const uintptr_t value = start | uintptr_t(pool + 1);
  for (uintptr_t granule = start >> kGranuleShift; granule <= (start + bytes - 1) >> kGranuleShift; ++granule) {
    for (int32_t probe = 0, slot = Home(granule); probe < kMostProbes; ++probe, slot = (slot + 1) % kSlots) {
      const uintptr_t held = slots_[slot].load(std::memory_order_relaxed);
      if (held == 0) break;
      if (held != value) continue;
      // A removed entry at the end of its run may become empty, so runs stay short.
      const bool last = slots_[(slot + 1) % kSlots].load(std::memory_order_relaxed) == 0;
      // Inside a run the slot keeps kRemoved: a 0 there would end the search for entries placed
      // beyond it.
      slots_[slot].store(last ? 0 : kRemoved, std::memory_order_release);
      // Removed marks directly before the new gap lead to no further entry, so they become empty
      // too.
      for (int32_t back = (slot + kSlots - 1) % kSlots; last && slots_[back].load() == kRemoved;
           back = (back + kSlots - 1) % kSlots) {
        slots_[back].store(0, std::memory_order_release);
      }
      break;
    }
  }
}

int32_t ChunkMap::PoolAt(const void* address, size_t bytes) const {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  for (int32_t probe = 0, slot = Home(at >> kGranuleShift); probe < kMostProbes; ++probe, slot = (slot + 1) % kSlots) {
    const uintptr_t value = slots_[slot].load(std::memory_order_acquire);
    if (value == 0) return -1;
    // Chunks can share a granule, so a word that fails the range test only moves the search on.
    if (Holds(value, at, bytes)) return int32_t(value & kPoolBits) - 1;
  }
  return -1;
}

}  // namespace vorlan
