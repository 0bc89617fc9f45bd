#pragma once
// A pool that carves blocks from large system chunks: best fit over a free list
// kept in address order (so neighbours merge on release), then over the unused
// front parts of its chunks. Not locked: the memory manager serialises callers.
// The chunks are found by their unused room and by its end through two indexes,
// so that a pool of a thousand chunks (a large scene) costs no walk over them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace vorlan {

class ChunkMap;

class MemoryPool {
 public:
  // Pool blocks are multiples of this: a free block must hold its record
  // {size, next}, and blocks stay 16-byte aligned.
  static constexpr int32_t kGranule = 16;
  static constexpr int32_t kChunkBytes = 524288;
  // Chunks of at least this many bytes (a request's own, or a pool's chosen
  // size) are mapped on 2 MB pages (SystemTryMapLarge).
  static constexpr int32_t kLargeRequestBytes = 2 * kChunkBytes;
  // Every 1001st allocation compacts.
  static constexpr int32_t kCompactEvery = 1000;

  MemoryPool() = default;
  // Chunks made for small requests hold chunkBytes (at least kChunkBytes);
  // from kLargeRequestBytes on they are mapped on 2 MB pages.
  explicit MemoryPool(int32_t chunkBytes) : chunkBytes_(chunkBytes > kChunkBytes ? chunkBytes : kChunkBytes) {}
  ~MemoryPool() { FreeAll(); }
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // Rounded up to kGranule; null for 0 or when the system refuses a chunk.
  // The block is not cleared.
  void* Alloc(int32_t size);
  // size as given to Alloc; null or 0 is ignored.
  void Free(void* block, int32_t size);
  // Merges free neighbours and gives wholly unused chunks back to the system.
  void Compact();
  // Gives every chunk back at once.
  void FreeAll();

  // Developer and test figures.
  int32_t ChunkCount() const;
  int32_t FreeBlockCount() const;
  // Size of the newest chunk's data, 0 without chunks.
  int32_t NewestChunkBytes() const;
  // True when the block lies in one of this pool's chunks.
  bool Owns(const void* block) const;
  // True when both chunk indexes hold every chunk under its present keys.
  bool IndexesAgree() const;
  // True when the free blocks lie in address order without overlapping, none
  // is above the size a request skips the list for, and the release walk's
  // starting block is one of them.
  bool FreeListAgrees() const;

  static int32_t RoundSize(int32_t size) { return (size + kGranule - 1) & ~(kGranule - 1); }
  // System bytes of a chunk made for requests up to kChunkBytes.
  static size_t StandardChunkBytes() { return sizeof(Chunk) + size_t(kChunkBytes); }

  // From now on every chunk this pool makes or gives back is entered in or
  // removed from the map under `index`.
  void EnterChunksIn(ChunkMap* map, int32_t index) {
    map_ = map;
    mapIndex_ = index;
  }

 private:
  // The last word stays untouched, so a released tracked block keeps the
  // cleared check word that catches a second release.
  struct FreeBlock {
    FreeBlock* next;
    int32_t size;
    int32_t spare;
  };
  struct alignas(16) Chunk {
    char* data;
    int32_t unused;  // the still unused front part [data, data + unused)
    int32_t size;
    Chunk* next;
    size_t mapped;  // the mapping's length for a large chunk, else 0
    uint64_t age;   // counts the pool's chunks made: larger is newer
  };
  // Newest first among chunks of equal unused room, as in the chunk list.
  using RoomKey = std::pair<int32_t, uint64_t>;
  static RoomKey RoomOf(const Chunk* chunk) { return {chunk->unused, ~chunk->age}; }

  void* NewChunk(int32_t size);
  void ReleaseChunk(Chunk* chunk);
  void MergeFreeNeighbours();
  // Compact's part that the pool runs on its own: merges, moves free blocks
  // into their chunks' unused parts and gives back chunks that fills.
  void ReturnFreeBlocks();
  Chunk* ChunkWithUnusedEndAt(const char* address) const;
  // Every change of a chunk's unused room goes through these, which keep the
  // indexes.
  void Enter(Chunk* chunk);
  void Leave(Chunk* chunk);
  void SetUnused(Chunk* chunk, int32_t unused);

  FreeBlock* freeList_ = nullptr;
  // A block of the list where the last release ended, or null; any change
  // that may take a block out of the list forgets it.
  FreeBlock* finger_ = nullptr;
  // No free block is larger than this.
  int32_t freeBound_ = 0;
  // A chunk may be wholly unused since the last Compact.
  bool emptied_ = false;
  Chunk* chunks_ = nullptr;  // newest first
  int32_t allocations_ = 0;
  int32_t chunkBytes_ = kChunkBytes;
  ChunkMap* map_ = nullptr;
  int32_t mapIndex_ = 0;
  uint64_t chunksMade_ = 0;
  // Every chunk by its unused room (a full one too, which no request reaches,
  // so that a carve or a return only moves the chunk's entry).
  std::map<RoomKey, Chunk*> byRoom_;
  // Chunks by the end of their unused part. Two chunks with one end (a large
  // mapping right behind another chunk's full data) make it fall back to the list.
  std::unordered_map<const char*, Chunk*> byUnusedEnd_;
  int32_t sharedEnds_ = 0;
};

}  // namespace vorlan
