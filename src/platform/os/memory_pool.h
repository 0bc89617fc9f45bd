#pragma once
// A pool that carves blocks from large system chunks: best fit over the free
// blocks, then over the unused front parts of its chunks. Not locked: the
// memory manager serialises callers. The chunks are found by their unused room
// and by their address through two indexes, so that a pool of a thousand
// chunks (a large scene) costs no walk over them. Each chunk marks where its
// free blocks start in a bitmap with summary levels above it, so a release
// finds the free neighbours it merges with in a few steps whatever the order
// of earlier requests and releases. The free blocks themselves are ordered by
// size in trees whose links live inside them, so a request finds its best fit
// without walking the scraps that do not fit.
#include <cstddef>
#include <cstdint>
#include <map>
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
  // True when in every chunk the free blocks lie apart from each other and
  // from the unused room (else they would have merged), none is above the
  // size a request skips the search for, the bitmaps' levels and counts
  // agree, and the trees hold exactly the free blocks, in order.
  bool FreeListAgrees() const;
  // Bitmap words and index entries that releases have looked at, for the tests.
  int64_t ReleaseSteps() const { return releaseSteps_; }
  // Free-block tree nodes that requests and releases have looked at or moved,
  // for the tests.
  int64_t SearchSteps() const { return searchSteps_; }
  // Where Alloc(size) would put its block if it served it from a free block,
  // found by walking every free block of every chunk; null when no free block
  // fits. For the tests: the trees must choose as this walk does.
  void* WalkedBestFit(int32_t size) const;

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
  // A free block's first granule. The last word stays untouched, so a
  // released tracked block keeps the cleared check word that catches a second
  // release.
  struct FreeBlock {
    union {
      FreeBlock* left;  // in the size tree
      int32_t tiny[2];  // in its chunk's tree of one-granule blocks: left, right
    };
    int32_t size;
    int32_t spare;
  };
  // A free block of two granules or more: the rest of its size tree node
  // lies in its second granule, whose last word stays untouched too (the
  // check word of a released block merged into this one).
  struct SizedBlock {
    FreeBlock head;
    FreeBlock* right;
    uint32_t age;  // of its chunk: among equal sizes the newer chunk's first
    int32_t spare;
  };
  // Orders of the three trees (defined with the search).
  struct SizeTree;
  struct TinyTree;
  struct ChunkTree;
  // Levels of a chunk's bitmap: level 0 has a bit per granule, set where a
  // free block starts; each level above has a bit per word of the one below,
  // set while that word is not zero. A chunk of 1 GB needs five.
  static constexpr int32_t kMaxLevels = 6;
  struct alignas(16) Chunk {
    char* data;
    int32_t unused;  // the still unused front part [data, data + unused)
    int32_t size;
    Chunk* next;
    size_t mapped;  // the mapping's length for a large chunk, else 0
    uint64_t age;   // counts the pool's chunks made: larger is newer
    uint64_t* bits[kMaxLevels];
    int32_t levels;
    int32_t freeBlocks;
    // A release made it wholly unused by merging free blocks: the pool's own
    // compaction gives it back.
    int32_t mergedEmpty;
    // The chunk's one-granule free blocks by start (too small for the size
    // tree's links), and the chunk's links in the tree of chunks holding any.
    int32_t tinyRoot;
    int32_t tinyBlocks;
    Chunk* tinyLeft;
    Chunk* tinyRight;
  };
  // Newest first among chunks of equal unused room, as in the chunk list.
  using RoomKey = std::pair<int32_t, uint64_t>;
  static RoomKey RoomOf(const Chunk* chunk) { return {chunk->unused, ~chunk->age}; }

  // Bytes of the bitmaps of a chunk of dataBytes, and where they begin.
  static size_t BitmapBytes(int32_t dataBytes);
  static void LayBitmaps(Chunk* chunk, uint64_t* words);
  static FreeBlock* BlockAt(const Chunk* chunk, int64_t granule) {
    return reinterpret_cast<FreeBlock*>(chunk->data + granule * kGranule);
  }
  static bool IsStart(const Chunk* chunk, int64_t granule) {
    return (chunk->bits[0][granule >> 6] >> (granule & 63)) & 1;
  }
  void MarkStart(Chunk* chunk, int64_t granule);
  void ClearStart(Chunk* chunk, int64_t granule);
  // The last start below granule, or -1.
  int64_t StartBelow(const Chunk* chunk, int64_t granule);
  // The first start at or above granule, or -1.
  static int64_t StartFrom(const Chunk* chunk, int64_t granule);
  Chunk* ChunkHolding(const char* address) const;
  // A free block enters or leaves its tree; its size is its key, so a block
  // that grows or shrinks leaves first and enters again.
  void Enlist(Chunk* chunk, int64_t granule);
  void Delist(Chunk* chunk, int64_t granule);
  // The free block a request of size is cut from (best fit: the smallest that
  // fits, then the newest chunk, then the lowest start), or null; link is the
  // size tree's link that holds it, left null for a one-granule block.
  FreeBlock* BestFit(int32_t size, Chunk** chunk, FreeBlock*** link);
  // The tree of free blocks of size (two granules or more).
  FreeBlock*& RootFor(int32_t size) { return size <= kExactBytes ? classRoot_[size / kGranule - 2] : sizeRoot_; }
  FreeBlock* RootOf(int32_t size) const { return size <= kExactBytes ? classRoot_[size / kGranule - 2] : sizeRoot_; }
  // Marks whether the tree of size holds any block.
  void NoteClass(int32_t size);
  // True when every free block of the bitmaps is in its tree and the trees
  // hold nothing else.
  bool TreesAgree() const;

  void* NewChunk(int32_t size);
  void ReleaseChunk(Chunk* chunk);
  // Compact's part that the pool runs on its own: gives back the chunks that
  // releases emptied by merging free blocks.
  void ReturnFreeBlocks();
  // Every change of a chunk's unused room goes through these, which keep the
  // indexes.
  void Enter(Chunk* chunk);
  void Leave(Chunk* chunk);
  void SetUnused(Chunk* chunk, int32_t unused);

  // No free block is larger than this.
  int32_t freeBound_ = 0;
  // A chunk may be wholly unused since the last Compact.
  bool emptied_ = false;
  int32_t mergedEmpty_ = 0;
  Chunk* chunks_ = nullptr;  // newest first
  int32_t allocations_ = 0;
  int32_t chunkBytes_ = kChunkBytes;
  ChunkMap* map_ = nullptr;
  int32_t mapIndex_ = 0;
  uint64_t chunksMade_ = 0;
  int64_t releaseSteps_ = 0;
  int64_t searchSteps_ = 0;
  // Free blocks of two granules up to kExactBytes: a tree per size (by newer
  // chunk, then start), marked in classBits_ while not empty, so a request
  // finds the smallest size that holds it in a few words and the trees stay
  // small. Larger blocks: one tree by (size, newer chunk, start).
  static constexpr int32_t kExactBytes = 4096;
  static constexpr int32_t kClasses = kExactBytes / kGranule - 1;
  FreeBlock* classRoot_[kClasses] = {};
  uint64_t classBits_[(kClasses + 63) / 64] = {};
  FreeBlock* sizeRoot_ = nullptr;
  // Chunks holding one-granule free blocks, newest first.
  Chunk* tinyChunks_ = nullptr;
  // Every chunk by its unused room (a full one too, which no request reaches,
  // so that a carve or a return only moves the chunk's entry).
  std::map<RoomKey, Chunk*> byRoom_;
  // Every chunk by the start of its data.
  std::map<const char*, Chunk*> byData_;
};

}  // namespace vorlan
