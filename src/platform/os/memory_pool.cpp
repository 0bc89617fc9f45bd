#include "platform/os/memory_pool.h"

#include <algorithm>

#include "platform/os/memory.h"
#include "platform/os/memory_chunk_map.h"

namespace vorlan {

void* MemoryPool::Alloc(int32_t size) {
  static_assert(sizeof(FreeBlock) <= kGranule, "a free block must fit into the smallest pool block");
  static_assert(sizeof(Chunk) % 16 == 0, "chunk data must stay 16-byte aligned");
  if (size <= 0 || size > kMaxBlockSize) return nullptr;
  size = RoundSize(size);
  if (++allocations_ > kCompactEvery) {
    ReturnFreeBlocks();
    allocations_ = 0;
  }

  // Best fit among the free blocks; the block is cut from the end of the free
  // one. A request larger than any of them (most, once the list holds only
  // the scraps between used blocks) skips the walk; a whole walk learns the
  // largest size again.
  FreeBlock** bestLink = nullptr;
  if (size <= freeBound_) {
    int32_t largest = 0;
    bool whole = true;
    for (FreeBlock** link = &freeList_; *link; link = &(*link)->next) {
      largest = std::max(largest, (*link)->size);
      const int32_t rest = (*link)->size - size;
      if (rest < 0) continue;
      if (!bestLink || rest < (*bestLink)->size - size) {
        bestLink = link;
        if (rest == 0) {
          whole = false;
          break;
        }
      }
    }
    if (whole) freeBound_ = largest;
  }
  if (bestLink) {
    FreeBlock* best = *bestLink;
    if (best->size == size) {
      *bestLink = best->next;
      if (best == finger_) finger_ = nullptr;
      return best;
    }
    best->size -= size;
    return reinterpret_cast<char*>(best) + best->size;
  }

  // Then best fit among the unused front parts of the chunks.
  const auto room = byRoom_.lower_bound(RoomKey{size, 0});
  if (room != byRoom_.end()) {
    Chunk* best = room->second;
    SetUnused(best, best->unused - size);
    return best->data + best->unused;
  }
  return NewChunk(size);
}

void MemoryPool::Enter(Chunk* chunk) {
  byRoom_.emplace(RoomOf(chunk), chunk);
  if (!byUnusedEnd_.emplace(chunk->data + chunk->unused, chunk).second) ++sharedEnds_;
}

void MemoryPool::Leave(Chunk* chunk) {
  byRoom_.erase(RoomOf(chunk));
  const auto end = byUnusedEnd_.find(chunk->data + chunk->unused);
  if (end != byUnusedEnd_.end() && end->second == chunk) byUnusedEnd_.erase(end);
}

void MemoryPool::SetUnused(Chunk* chunk, int32_t unused) {
  // The chunk's own index entries move to their new keys: a carve or a return,
  // under the memory lock, allocates and frees nothing.
  auto room = byRoom_.extract(RoomOf(chunk));
  decltype(byUnusedEnd_)::node_type end;
  const auto found = byUnusedEnd_.find(chunk->data + chunk->unused);
  if (found != byUnusedEnd_.end() && found->second == chunk) end = byUnusedEnd_.extract(found);
  chunk->unused = unused;
  if (unused == chunk->size) emptied_ = true;
  if (room.empty()) {
    byRoom_.emplace(RoomOf(chunk), chunk);
  } else {
    room.key() = RoomOf(chunk);
    byRoom_.insert(std::move(room));
  }
  // Only a chunk whose end another held before has no entry to move.
  if (end.empty()) {
    if (!byUnusedEnd_.emplace(chunk->data + chunk->unused, chunk).second) ++sharedEnds_;
    return;
  }
  end.key() = chunk->data + chunk->unused;
  if (!byUnusedEnd_.insert(std::move(end)).inserted) ++sharedEnds_;
}

bool MemoryPool::IndexesAgree() const {
  size_t count = 0;
  for (Chunk* chunk = chunks_; chunk; chunk = chunk->next) {
    ++count;
    const auto room = byRoom_.find(RoomOf(chunk));
    if (room == byRoom_.end() || room->second != chunk) return false;
    const auto end = byUnusedEnd_.find(chunk->data + chunk->unused);
    if (sharedEnds_ == 0 && (end == byUnusedEnd_.end() || end->second != chunk)) return false;
  }
  return byRoom_.size() == count && (sharedEnds_ != 0 || byUnusedEnd_.size() == count);
}

bool MemoryPool::FreeListAgrees() const {
  bool fingerFound = !finger_;
  for (const FreeBlock* free = freeList_; free; free = free->next) {
    if (free->size <= 0 || free->size % kGranule || free->size > freeBound_) return false;
    if (free->next && reinterpret_cast<const char*>(free) + free->size > reinterpret_cast<const char*>(free->next)) {
      return false;
    }
    if (free == finger_) fingerFound = true;
  }
  return fingerFound;
}

void* MemoryPool::NewChunk(int32_t size) {
  ReturnFreeBlocks();
  Chunk* chunk = nullptr;
  const int32_t wanted = std::max(size, chunkBytes_);
  if (wanted >= kLargeRequestBytes) {
    // A large chunk's data is mapped on its own, its record kept apart: the
    // first touch of a large page clears it, which belongs to the thread that
    // writes the block, not to this one under the memory lock. The rest of
    // its last large page serves later requests.
    size_t mapped = 0;
    void* data = SystemTryMapLarge(size_t(wanted), &mapped);
    if (!data) return nullptr;
    chunk = static_cast<Chunk*>(SystemTryAlloc(sizeof(Chunk)));
    if (!chunk) {
      SystemUnmap(data, mapped);
      return nullptr;
    }
    chunk->data = static_cast<char*>(data);
    chunk->size = int32_t(std::min<size_t>(mapped, size_t(kMaxBlockSize)));
    chunk->mapped = mapped;
  } else {
    const int32_t dataSize = wanted;
    void* memory = SystemTryAlloc(sizeof(Chunk) + size_t(dataSize));
    if (!memory) return nullptr;
    chunk = static_cast<Chunk*>(memory);
    chunk->data = static_cast<char*>(memory) + sizeof(Chunk);
    chunk->size = dataSize;
    chunk->mapped = 0;
    if (map_) map_->Insert(chunk, sizeof(Chunk) + size_t(dataSize), mapIndex_);
  }
  chunk->unused = chunk->size - size;
  chunk->age = ++chunksMade_;
  chunk->next = chunks_;
  chunks_ = chunk;
  Enter(chunk);
  return chunk->data + chunk->unused;
}

void MemoryPool::ReleaseChunk(Chunk* chunk) {
  Leave(chunk);
  if (chunk->mapped) {
    SystemUnmap(chunk->data, chunk->mapped);
  } else if (map_) {
    map_->Remove(chunk, sizeof(Chunk) + size_t(chunk->size), mapIndex_);
  }
  SystemFree(chunk);
}

MemoryPool::Chunk* MemoryPool::ChunkWithUnusedEndAt(const char* address) const {
  if (sharedEnds_ == 0) {
    const auto found = byUnusedEnd_.find(address);
    return found == byUnusedEnd_.end() ? nullptr : found->second;
  }
  for (Chunk* chunk = chunks_; chunk; chunk = chunk->next) {
    if (chunk->data + chunk->unused == address) return chunk;
  }
  return nullptr;
}

void MemoryPool::Free(void* block, int32_t size) {
  if (!block || size <= 0) return;
  size = RoundSize(size);
  char* start = static_cast<char*>(block);

  // The list is in address order. Releases often come near the last one (a
  // thread cache's surplus, a structure's blocks in turn), so the walk starts
  // at the block the last release ended at when that lies below this one.
  FreeBlock** link = &freeList_;
  FreeBlock* previous = nullptr;
  if (finger_ && reinterpret_cast<char*>(finger_) < start) {
    if (reinterpret_cast<char*>(finger_) + finger_->size == start) {
      finger_->size += size;
      freeBound_ = std::max(freeBound_, finger_->size);
      return;
    }
    previous = finger_;
    link = &finger_->next;
  }
  while (*link) {
    FreeBlock* free = *link;
    char* freeStart = reinterpret_cast<char*>(free);
    // Merge touching neighbours met on the way.
    if (previous && reinterpret_cast<char*>(previous) + previous->size == freeStart) {
      previous->size += free->size;
      previous->next = free->next;
      link = &previous->next;
      const bool touches = reinterpret_cast<char*>(previous) + previous->size == start;
      if (touches) previous->size += size;
      freeBound_ = std::max(freeBound_, previous->size);
      if (touches) {
        finger_ = previous;
        return;
      }
      continue;
    }
    if (freeStart + free->size == start) {
      free->size += size;
      freeBound_ = std::max(freeBound_, free->size);
      finger_ = free;
      return;
    }
    if (start + size == freeStart) {
      FreeBlock* merged = reinterpret_cast<FreeBlock*>(start);
      merged->size = size + free->size;
      merged->next = free->next;
      *link = merged;
      freeBound_ = std::max(freeBound_, merged->size);
      finger_ = merged;
      return;
    }
    if (freeStart >= start) break;
    previous = free;
    link = &free->next;
  }

  // The walk may have merged the block it started at into another.
  finger_ = previous;
  if (Chunk* chunk = ChunkWithUnusedEndAt(start)) {
    SetUnused(chunk, chunk->unused + size);
    return;
  }
  FreeBlock* inserted = reinterpret_cast<FreeBlock*>(start);
  inserted->size = size;
  inserted->next = *link;
  *link = inserted;
  freeBound_ = std::max(freeBound_, size);
  finger_ = inserted;
}

void MemoryPool::MergeFreeNeighbours() {
  for (FreeBlock* free = freeList_; free && free->next;) {
    if (reinterpret_cast<char*>(free) + free->size == reinterpret_cast<char*>(free->next)) {
      free->size += free->next->size;
      free->next = free->next->next;
      freeBound_ = std::max(freeBound_, free->size);
    } else {
      free = free->next;
    }
  }
}

void MemoryPool::ReturnFreeBlocks() {
  finger_ = nullptr;
  MergeFreeNeighbours();
  // Free blocks at the end of a chunk's unused part go back into it; a chunk
  // that is wholly unused then goes back to the system. Rescan after each move.
  bool moved = true;
  while (moved) {
    moved = false;
    for (FreeBlock** link = &freeList_; *link; link = &(*link)->next) {
      FreeBlock* free = *link;
      Chunk* chunk = ChunkWithUnusedEndAt(reinterpret_cast<char*>(free));
      if (!chunk) continue;
      *link = free->next;
      SetUnused(chunk, chunk->unused + free->size);
      if (chunk->unused == chunk->size) {
        for (Chunk** chunkLink = &chunks_; *chunkLink; chunkLink = &(*chunkLink)->next) {
          if (*chunkLink != chunk) continue;
          *chunkLink = chunk->next;
          break;
        }
        ReleaseChunk(chunk);
      }
      moved = true;
      break;
    }
  }
}

void MemoryPool::Compact() {
  ReturnFreeBlocks();
  // Then every other wholly unused chunk: one that releases emptied on their
  // own (into its unused part) stays between the pool's own compactions, for
  // the next requests, and goes when a caller asks (a closed document, a
  // request the system refused).
  if (!emptied_) return;
  emptied_ = false;
  for (Chunk** chunkLink = &chunks_; *chunkLink;) {
    Chunk* chunk = *chunkLink;
    if (chunk->unused != chunk->size) {
      chunkLink = &chunk->next;
      continue;
    }
    *chunkLink = chunk->next;
    ReleaseChunk(chunk);
  }
}

void MemoryPool::FreeAll() {
  while (chunks_) {
    Chunk* next = chunks_->next;
    ReleaseChunk(chunks_);
    chunks_ = next;
  }
  freeList_ = nullptr;
  finger_ = nullptr;
  freeBound_ = 0;
  emptied_ = false;
  byRoom_.clear();
  byUnusedEnd_.clear();
  sharedEnds_ = 0;
}

int32_t MemoryPool::ChunkCount() const {
  int32_t count = 0;
  for (Chunk* chunk = chunks_; chunk; chunk = chunk->next) ++count;
  return count;
}

int32_t MemoryPool::FreeBlockCount() const {
  int32_t count = 0;
  for (FreeBlock* free = freeList_; free; free = free->next) ++count;
  return count;
}

int32_t MemoryPool::NewestChunkBytes() const { return chunks_ ? chunks_->size : 0; }

bool MemoryPool::Owns(const void* block) const {
  const char* address = static_cast<const char*>(block);
  for (Chunk* chunk = chunks_; chunk; chunk = chunk->next) {
    if (address >= chunk->data && address < chunk->data + chunk->size) return true;
  }
  return false;
}

}  // namespace vorlan
