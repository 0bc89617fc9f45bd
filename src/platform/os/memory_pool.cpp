#include "platform/os/memory_pool.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <iterator>

#include "platform/os/memory.h"
#include "platform/os/memory_chunk_map.h"

namespace vorlan {

namespace {

int64_t WordsFor(int64_t bits) { return (bits + 63) >> 6; }

uint64_t BitsBelow(int64_t bit) { return bit == 0 ? 0 : ~uint64_t(0) >> (64 - bit); }

int64_t Highest(uint64_t word) { return 63 - std::countl_zero(word); }
int64_t Lowest(uint64_t word) { return std::countr_zero(word); }

// Tree priorities: a mix of the node's own number, so that the trees stay
// shallow whatever order the blocks come and go in.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

// Treaps whose links live in the nodes themselves (inside free blocks, or in
// chunk records), so that entering and leaving allocates nothing. A Tree
// gives Left, Right (references to the links), Less and Priority; a parent's
// priority is never below its children's.
template <class Tree>
void TreeInsert(const Tree& tree, typename Tree::Node& root, typename Tree::Node node, int64_t& steps) {
  using Node = typename Tree::Node;
  Node* link = &root;
  while (*link != Tree::kNone && tree.Priority(*link) > tree.Priority(node)) {
    ++steps;
    link = tree.Less(node, *link) ? &tree.Left(*link) : &tree.Right(*link);
  }
  // Split the subtree found there around the new node.
  Node rest = *link;
  Node* low = &tree.Left(node);
  Node* high = &tree.Right(node);
  while (rest != Tree::kNone) {
    ++steps;
    if (tree.Less(rest, node)) {
      *low = rest;
      low = &tree.Right(rest);
      rest = *low;
    } else {
      *high = rest;
      high = &tree.Left(rest);
      rest = *high;
    }
  }
  *low = Tree::kNone;
  *high = Tree::kNone;
  *link = node;
}

// Joins the two subtrees of the node that link holds in its place.
template <class Tree>
void TreeEraseAt(const Tree& tree, typename Tree::Node& link, int64_t& steps) {
  using Node = typename Tree::Node;
  Node* at = &link;
  Node low = tree.Left(link);
  Node high = tree.Right(link);
  for (;;) {
    ++steps;
    if (low == Tree::kNone || high == Tree::kNone) {
      *at = low == Tree::kNone ? high : low;
      return;
    }
    if (tree.Priority(low) > tree.Priority(high)) {
      *at = low;
      at = &tree.Right(low);
      low = *at;
    } else {
      *at = high;
      at = &tree.Left(high);
      high = *at;
    }
  }
}

template <class Tree>
void TreeErase(const Tree& tree, typename Tree::Node& root, typename Tree::Node node, int64_t& steps) {
  typename Tree::Node* link = &root;
  while (*link != node) {
    ++steps;
    link = tree.Less(node, *link) ? &tree.Left(*link) : &tree.Right(*link);
  }
  TreeEraseAt(tree, *link, steps);
}

// The first node in the tree's order for which holds(node) is true (false
// before it, true from it on), or kNone; link is the link that holds it, last
// the node visited last.
template <class Tree, class Holds>
typename Tree::Node TreeFirst(const Tree& tree, typename Tree::Node& root, Holds holds,
                              typename Tree::Node*& link, typename Tree::Node& last, int64_t& steps) {
  typename Tree::Node found = Tree::kNone;
  for (auto* at = &root; *at != Tree::kNone;) {
    ++steps;
    last = *at;
    if (holds(last)) {
      found = last;
      link = at;
      at = &tree.Left(last);
    } else {
      at = &tree.Right(last);
    }
  }
  return found;
}

// True when node lies in the tree (found along the tree's order).
template <class Tree>
bool TreeHolds(const Tree& tree, typename Tree::Node root, typename Tree::Node node) {
  while (root != Tree::kNone && root != node) root = tree.Less(node, root) ? tree.Left(root) : tree.Right(root);
  return root == node;
}

// Counts the nodes below node when they are in order and no child's priority
// is above its parent's; -1 when not.
template <class Tree>
int64_t TreeCount(const Tree& tree, typename Tree::Node node, typename Tree::Node& previous) {
  if (node == Tree::kNone) return 0;
  int64_t count = 1;
  for (auto child : {tree.Left(node), tree.Right(node)}) {
    if (child != Tree::kNone && tree.Priority(child) > tree.Priority(node)) return -1;
  }
  const int64_t low = TreeCount(tree, tree.Left(node), previous);
  if (low < 0 || (previous != Tree::kNone && !tree.Less(previous, node))) return -1;
  previous = node;
  const int64_t high = TreeCount(tree, tree.Right(node), previous);
  return high < 0 ? -1 : count + low + high;
}

}  // namespace

// Free blocks of two granules and more by size; among equal sizes as a walk
// over the chunk list (newest first) and each chunk's blocks meets them.
struct MemoryPool::SizeTree {
  using Node = FreeBlock*;
  static constexpr Node kNone = nullptr;
  static SizedBlock* Of(Node node) { return reinterpret_cast<SizedBlock*>(node); }
  Node& Left(Node node) const { return node->left; }
  Node& Right(Node node) const { return Of(node)->right; }
  bool Less(Node a, Node b) const {
    if (a->size != b->size) return a->size < b->size;
    if (Of(a)->age != Of(b)->age) return Of(a)->age > Of(b)->age;
    return std::less<Node>()(a, b);
  }
  uint64_t Priority(Node node) const { return Mix(reinterpret_cast<uintptr_t>(node)); }
};

// One chunk's one-granule free blocks by start; the links are granules.
struct MemoryPool::TinyTree {
  using Node = int32_t;
  static constexpr Node kNone = -1;
  const Chunk* chunk;
  Node& Left(Node node) const { return BlockAt(chunk, node)->tiny[0]; }
  Node& Right(Node node) const { return BlockAt(chunk, node)->tiny[1]; }
  bool Less(Node a, Node b) const { return a < b; }
  uint64_t Priority(Node node) const { return Mix(uint64_t(node)); }
};

// Chunks holding one-granule free blocks, newest first as in the chunk list.
struct MemoryPool::ChunkTree {
  using Node = Chunk*;
  static constexpr Node kNone = nullptr;
  Node& Left(Node node) const { return node->tinyLeft; }
  Node& Right(Node node) const { return node->tinyRight; }
  bool Less(Node a, Node b) const { return a->age > b->age; }
  uint64_t Priority(Node node) const { return Mix(node->age); }
};

size_t MemoryPool::BitmapBytes(int32_t dataBytes) {
  int64_t words = 0;
  for (int64_t bits = (int64_t(dataBytes) + kGranule - 1) / kGranule;; bits = WordsFor(bits)) {
    words += WordsFor(bits);
    if (WordsFor(bits) <= 1) break;
  }
  return size_t(words) * sizeof(uint64_t);
}

void MemoryPool::LayBitmaps(Chunk* chunk, uint64_t* words) {
  std::memset(words, 0, BitmapBytes(chunk->size));
  chunk->levels = 0;
  for (int64_t bits = (int64_t(chunk->size) + kGranule - 1) / kGranule;; bits = WordsFor(bits)) {
    chunk->bits[chunk->levels++] = words;
    words += WordsFor(bits);
    if (WordsFor(bits) <= 1) break;
  }
}

void MemoryPool::MarkStart(Chunk* chunk, int64_t granule) {
  for (int32_t level = 0; level < chunk->levels; ++level) {
    uint64_t& word = chunk->bits[level][granule >> 6];
    const bool wasEmpty = word == 0;
    word |= uint64_t(1) << (granule & 63);
    if (!wasEmpty) break;
    granule >>= 6;
  }
  ++chunk->freeBlocks;
}

void MemoryPool::ClearStart(Chunk* chunk, int64_t granule) {
  for (int32_t level = 0; level < chunk->levels; ++level) {
    uint64_t& word = chunk->bits[level][granule >> 6];
    word &= ~(uint64_t(1) << (granule & 63));
    if (word != 0) break;
    granule >>= 6;
  }
  --chunk->freeBlocks;
}

// Up the levels until a word holds a set bit below the position, then down
// along the highest set bits.
int64_t MemoryPool::StartBelow(const Chunk* chunk, int64_t granule) {
  int64_t position = granule;
  for (int32_t level = 0; level < chunk->levels; ++level) {
    ++releaseSteps_;
    const uint64_t word = chunk->bits[level][position >> 6] & BitsBelow(position & 63);
    if (word != 0) {
      int64_t found = (position & ~int64_t(63)) + Highest(word);
      for (int32_t down = level - 1; down >= 0; --down) {
        ++releaseSteps_;
        found = (found << 6) + Highest(chunk->bits[down][found]);
      }
      return found;
    }
    position >>= 6;
  }
  return -1;
}

int64_t MemoryPool::StartFrom(const Chunk* chunk, int64_t granule) {
  int64_t bits = (int64_t(chunk->size) + kGranule - 1) / kGranule;  // of this level
  int64_t position = granule;
  for (int32_t level = 0; level < chunk->levels; ++level) {
    if (position >= bits) return -1;
    const uint64_t word = chunk->bits[level][position >> 6] & ~BitsBelow(position & 63);
    if (word != 0) {
      int64_t found = (position & ~int64_t(63)) + Lowest(word);
      for (int32_t down = level - 1; down >= 0; --down) found = (found << 6) + Lowest(chunk->bits[down][found]);
      return found;
    }
    // Nothing more in this word: the words after it, one level up.
    position = (position >> 6) + 1;
    bits = WordsFor(bits);
  }
  return -1;
}

MemoryPool::Chunk* MemoryPool::ChunkHolding(const char* address) const {
  auto found = byData_.upper_bound(address);
  if (found == byData_.begin()) return nullptr;
  --found;
  Chunk* chunk = found->second;
  return address < chunk->data + chunk->size ? chunk : nullptr;
}

void* MemoryPool::Alloc(int32_t size) {
  static_assert(sizeof(FreeBlock) <= kGranule, "a free block must fit into the smallest pool block");
  static_assert(sizeof(Chunk) % 16 == 0, "chunk data must stay 16-byte aligned");
  static_assert(sizeof(SizedBlock) <= 2 * kGranule, "a size tree node must fit into two granules");
  if (size <= 0 || size > kMaxBlockSize) return nullptr;
  size = RoundSize(size);
  if (++allocations_ > kCompactEvery) {
    ReturnFreeBlocks();
    allocations_ = 0;
  }

  // Best fit among the free blocks; the block is cut from the end of the free
  // one. A request larger than any of them (most, once only the scraps
  // between used blocks are free) skips the search; a search that finds none
  // learns the largest size again.
  if (size <= freeBound_) {
    Chunk* chunk = nullptr;
    FreeBlock** link = nullptr;
    if (FreeBlock* best = BestFit(size, &chunk, &link)) {
      const int64_t granule = (reinterpret_cast<char*>(best) - chunk->data) / kGranule;
      if (link) {
        TreeEraseAt(SizeTree{}, *link, searchSteps_);  // where the search found it
        NoteClass(best->size);
      } else {
        Delist(chunk, granule);
      }
      if (best->size == size) {
        ClearStart(chunk, granule);
        return best;
      }
      best->size -= size;
      Enlist(chunk, granule);
      return reinterpret_cast<char*>(best) + best->size;
    }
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

MemoryPool::FreeBlock* MemoryPool::BestFit(int32_t size, Chunk** chunk, FreeBlock*** link) {
  // One granule: any one-granule block fits exactly, the newest chunk's
  // lowest first.
  if (size == kGranule && tinyChunks_) {
    Chunk* newest = tinyChunks_;
    const ChunkTree chunks;
    while (chunks.Left(newest)) {
      ++searchSteps_;
      newest = chunks.Left(newest);
    }
    const TinyTree tiny{newest};
    int32_t lowest = newest->tinyRoot;
    while (tiny.Left(lowest) != TinyTree::kNone) {
      ++searchSteps_;
      lowest = tiny.Left(lowest);
    }
    *chunk = newest;
    return BlockAt(newest, lowest);
  }
  FreeBlock* last = nullptr;
  const auto fits = [size](FreeBlock* block) { return block->size >= size; };
  FreeBlock* best = nullptr;
  if (size <= kExactBytes) {
    // The smallest size from the request's on that has free blocks.
    const int32_t from = std::max(size, 2 * kGranule) / kGranule - 2;
    for (int32_t w = from >> 6; w < int32_t(std::size(classBits_)) && !best; ++w) {
      ++searchSteps_;
      const uint64_t word = classBits_[w] & (w == from >> 6 ? ~BitsBelow(from & 63) : ~uint64_t(0));
      if (word) best = TreeFirst(SizeTree{}, classRoot_[w * 64 + Lowest(word)], fits, *link, last, searchSteps_);
    }
  }
  if (!best) best = TreeFirst(SizeTree{}, sizeRoot_, fits, *link, last, searchSteps_);
  if (!best) {
    // The walk over the large blocks went right all the way, to the largest;
    // without any, the largest size marked, or one granule.
    int32_t largest = last ? last->size : tinyChunks_ ? kGranule : 0;
    for (int32_t w = int32_t(std::size(classBits_)) - 1; !last && w >= 0; --w) {
      if (classBits_[w]) {
        largest = int32_t(w * 64 + Highest(classBits_[w]) + 2) * kGranule;
        break;
      }
    }
    freeBound_ = largest;
    return nullptr;
  }
  ++searchSteps_;  // the chunk's index entry
  *chunk = ChunkHolding(reinterpret_cast<char*>(best));
  return best;
}

void MemoryPool::Enlist(Chunk* chunk, int64_t granule) {
  FreeBlock* block = BlockAt(chunk, granule);
  if (block->size == kGranule) {
    if (chunk->tinyBlocks++ == 0) TreeInsert(ChunkTree{}, tinyChunks_, chunk, searchSteps_);
    TreeInsert(TinyTree{chunk}, chunk->tinyRoot, int32_t(granule), searchSteps_);
    return;
  }
  reinterpret_cast<SizedBlock*>(block)->age = uint32_t(chunk->age);
  TreeInsert(SizeTree{}, RootFor(block->size), block, searchSteps_);
  NoteClass(block->size);
}

void MemoryPool::NoteClass(int32_t size) {
  if (size > kExactBytes) return;
  const int32_t sizeClass = size / kGranule - 2;
  const uint64_t bit = uint64_t(1) << (sizeClass & 63);
  if (classRoot_[sizeClass]) {
    classBits_[sizeClass >> 6] |= bit;
  } else {
    classBits_[sizeClass >> 6] &= ~bit;
  }
}

void MemoryPool::Delist(Chunk* chunk, int64_t granule) {
  FreeBlock* block = BlockAt(chunk, granule);
  if (block->size == kGranule) {
    TreeErase(TinyTree{chunk}, chunk->tinyRoot, int32_t(granule), searchSteps_);
    if (--chunk->tinyBlocks == 0) TreeErase(ChunkTree{}, tinyChunks_, chunk, searchSteps_);
    return;
  }
  TreeErase(SizeTree{}, RootFor(block->size), block, searchSteps_);
  NoteClass(block->size);
}

void* MemoryPool::WalkedBestFit(int32_t size) const {
  size = RoundSize(size);
  const FreeBlock* best = nullptr;
  for (const Chunk* chunk = chunks_; chunk; chunk = chunk->next) {
    for (int64_t start = StartFrom(chunk, 0); start >= 0; start = StartFrom(chunk, start + 1)) {
      const FreeBlock* block = BlockAt(chunk, start);
      if (block->size >= size && (!best || block->size < best->size)) best = block;
    }
  }
  if (!best) return nullptr;
  return const_cast<char*>(reinterpret_cast<const char*>(best)) + (best->size == size ? 0 : best->size - size);
}

void MemoryPool::Enter(Chunk* chunk) {
  byRoom_.emplace(RoomOf(chunk), chunk);
  byData_.emplace(chunk->data, chunk);
}

void MemoryPool::Leave(Chunk* chunk) {
  byRoom_.erase(RoomOf(chunk));
  byData_.erase(chunk->data);
}

void MemoryPool::SetUnused(Chunk* chunk, int32_t unused) {
  // The chunk's own index entry moves to its new key: a carve or a return,
  // under the memory lock, allocates and frees nothing.
  auto room = byRoom_.extract(RoomOf(chunk));
  chunk->unused = unused;
  if (unused == chunk->size) emptied_ = true;
  if (room.empty()) {
    byRoom_.emplace(RoomOf(chunk), chunk);
  } else {
    room.key() = RoomOf(chunk);
    byRoom_.insert(std::move(room));
  }
}

bool MemoryPool::IndexesAgree() const {
  size_t count = 0;
  for (Chunk* chunk = chunks_; chunk; chunk = chunk->next) {
    ++count;
    const auto room = byRoom_.find(RoomOf(chunk));
    if (room == byRoom_.end() || room->second != chunk) return false;
    const auto data = byData_.find(chunk->data);
    if (data == byData_.end() || data->second != chunk) return false;
  }
  return byRoom_.size() == count && byData_.size() == count;
}

bool MemoryPool::FreeListAgrees() const {
  for (const Chunk* chunk = chunks_; chunk; chunk = chunk->next) {
    const int64_t granules = (int64_t(chunk->size) + kGranule - 1) / kGranule;
    // Each summary bit says whether its word below holds any bit.
    int64_t below = granules;
    for (int32_t level = 1; level < chunk->levels; ++level) {
      for (int64_t w = 0; w < WordsFor(below); ++w) {
        const bool marked = (chunk->bits[level][w >> 6] >> (w & 63)) & 1;
        if (marked != (chunk->bits[level - 1][w] != 0)) return false;
      }
      below = WordsFor(below);
    }
    int32_t count = 0;
    int64_t end = -1;  // the granule after the last free block seen
    for (int64_t g = StartFrom(chunk, 0); g >= 0; g = StartFrom(chunk, g + 1)) {
      ++count;
      const int32_t size = BlockAt(chunk, g)->size;
      if (size <= 0 || size % kGranule || size > freeBound_) return false;
      // Apart from the unused room and from the free block before.
      if (g * kGranule <= chunk->unused || g <= end) return false;
      end = g + size / kGranule;
      if (end > granules) return false;
    }
    if (count != chunk->freeBlocks) return false;
  }
  return TreesAgree();
}

bool MemoryPool::TreesAgree() const {
  int64_t sized = 0;
  int64_t tinyChunks = 0;
  for (const Chunk* chunk = chunks_; chunk; chunk = chunk->next) {
    const TinyTree tiny{chunk};
    int32_t tinyCount = 0;
    for (int64_t g = StartFrom(chunk, 0); g >= 0; g = StartFrom(chunk, g + 1)) {
      FreeBlock* block = BlockAt(chunk, g);
      if (block->size == kGranule) {
        ++tinyCount;
        if (!TreeHolds(tiny, chunk->tinyRoot, int32_t(g))) return false;
      } else {
        ++sized;
        if (reinterpret_cast<SizedBlock*>(block)->age != uint32_t(chunk->age)) return false;
        if (!TreeHolds(SizeTree{}, RootOf(block->size), block)) return false;
      }
    }
    int32_t previous = TinyTree::kNone;
    if (tinyCount != chunk->tinyBlocks || TreeCount(tiny, chunk->tinyRoot, previous) != tinyCount) return false;
    if (tinyCount > 0) {
      ++tinyChunks;
      if (!TreeHolds(ChunkTree{}, tinyChunks_, const_cast<Chunk*>(chunk))) return false;
    }
  }
  FreeBlock* previousBlock = nullptr;
  int64_t inTrees = TreeCount(SizeTree{}, sizeRoot_, previousBlock);
  for (int32_t sizeClass = 0; sizeClass < kClasses && inTrees >= 0; ++sizeClass) {
    const bool marked = (classBits_[sizeClass >> 6] >> (sizeClass & 63)) & 1;
    if (marked != (classRoot_[sizeClass] != nullptr)) return false;
    previousBlock = nullptr;
    const int64_t count = TreeCount(SizeTree{}, classRoot_[sizeClass], previousBlock);
    inTrees = count < 0 ? -1 : inTrees + count;
  }
  Chunk* previousChunk = nullptr;
  return inTrees == sized && TreeCount(ChunkTree{}, tinyChunks_, previousChunk) == tinyChunks;
}

void* MemoryPool::NewChunk(int32_t size) {
  ReturnFreeBlocks();
  Chunk* chunk = nullptr;
  const int32_t wanted = RoundSize(std::max(size, chunkBytes_));
  uint64_t* bitmaps = nullptr;
  if (wanted >= kLargeRequestBytes) {
    // A large chunk's data is mapped on its own, its record kept apart: the
    // first touch of a large page clears it, which belongs to the thread that
    // writes the block, not to this one under the memory lock. The rest of
    // its last large page serves later requests.
    size_t mapped = 0;
    void* data = SystemTryMapLarge(size_t(wanted), &mapped);
    if (!data) return nullptr;
    const int32_t dataSize = int32_t(std::min<size_t>(mapped, size_t(kMaxBlockSize)));
    chunk = static_cast<Chunk*>(SystemTryAlloc(sizeof(Chunk) + BitmapBytes(dataSize)));
    if (!chunk) {
      SystemUnmap(data, mapped);
      return nullptr;
    }
    chunk->data = static_cast<char*>(data);
    chunk->size = dataSize;
    chunk->mapped = mapped;
    bitmaps = reinterpret_cast<uint64_t*>(chunk + 1);
  } else {
    // The bitmaps follow the data, outside the span the chunk map knows.
    const int32_t dataSize = wanted;
    void* memory = SystemTryAlloc(sizeof(Chunk) + size_t(dataSize) + BitmapBytes(dataSize));
    if (!memory) return nullptr;
    chunk = static_cast<Chunk*>(memory);
    chunk->data = static_cast<char*>(memory) + sizeof(Chunk);
    chunk->size = dataSize;
    chunk->mapped = 0;
    bitmaps = reinterpret_cast<uint64_t*>(chunk->data + dataSize);
    if (map_) map_->Insert(chunk, sizeof(Chunk) + size_t(dataSize), mapIndex_);
  }
  LayBitmaps(chunk, bitmaps);
  chunk->freeBlocks = 0;
  chunk->mergedEmpty = 0;
  chunk->tinyRoot = TinyTree::kNone;
  chunk->tinyBlocks = 0;
  chunk->tinyLeft = chunk->tinyRight = nullptr;
  chunk->unused = chunk->size - size;
  chunk->age = ++chunksMade_;
  chunk->next = chunks_;
  chunks_ = chunk;
  Enter(chunk);
  return chunk->data + chunk->unused;
}

void MemoryPool::ReleaseChunk(Chunk* chunk) {
  Leave(chunk);
  if (chunk->mergedEmpty) --mergedEmpty_;
  if (chunk->mapped) {
    SystemUnmap(chunk->data, chunk->mapped);
  } else if (map_) {
    map_->Remove(chunk, sizeof(Chunk) + size_t(chunk->size), mapIndex_);
  }
  SystemFree(chunk);
}

void MemoryPool::Free(void* block, int32_t size) {
  if (!block || size <= 0) return;
  size = RoundSize(size);
  char* start = static_cast<char*>(block);
  ++releaseSteps_;  // the chunk's index entry
  Chunk* chunk = ChunkHolding(start);
  if (!chunk) return;
  const int64_t granule = (start - chunk->data) / kGranule;
  const int64_t end = granule + size / kGranule;
  bool merged = false;

  // A free block right behind joins this one.
  if (end < (int64_t(chunk->size) + kGranule - 1) / kGranule && IsStart(chunk, end)) {
    size += BlockAt(chunk, end)->size;
    Delist(chunk, end);
    ClearStart(chunk, end);
    merged = true;
  }
  // Then this one joins the free block right before it, or the unused room.
  const int64_t before = StartBelow(chunk, granule);
  FreeBlock* previous = before >= 0 ? BlockAt(chunk, before) : nullptr;
  if (previous && reinterpret_cast<char*>(previous) + previous->size == start) {
    Delist(chunk, before);
    previous->size += size;
    Enlist(chunk, before);
    freeBound_ = std::max(freeBound_, previous->size);
    return;
  }
  if (start == chunk->data + chunk->unused) {
    SetUnused(chunk, chunk->unused + size);
    if (merged && chunk->unused == chunk->size && !chunk->mergedEmpty) {
      chunk->mergedEmpty = 1;
      ++mergedEmpty_;
    }
    return;
  }
  FreeBlock* inserted = reinterpret_cast<FreeBlock*>(start);
  inserted->size = size;
  MarkStart(chunk, granule);
  Enlist(chunk, granule);
  freeBound_ = std::max(freeBound_, size);
}

void MemoryPool::ReturnFreeBlocks() {
  // Free blocks merge as they are released and never touch the unused room,
  // so what is left to do is giving back the chunks that merging emptied.
  if (mergedEmpty_ == 0) return;
  for (Chunk** chunkLink = &chunks_; *chunkLink && mergedEmpty_ > 0;) {
    Chunk* chunk = *chunkLink;
    if (!chunk->mergedEmpty || chunk->unused != chunk->size) {
      chunkLink = &chunk->next;
      continue;
    }
    *chunkLink = chunk->next;
    ReleaseChunk(chunk);
  }
  mergedEmpty_ = 0;
  for (Chunk* chunk = chunks_; chunk; chunk = chunk->next) chunk->mergedEmpty = 0;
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
  freeBound_ = 0;
  sizeRoot_ = nullptr;
  std::fill(std::begin(classRoot_), std::end(classRoot_), nullptr);
  std::fill(std::begin(classBits_), std::end(classBits_), 0);
  tinyChunks_ = nullptr;
  emptied_ = false;
  mergedEmpty_ = 0;
  byRoom_.clear();
  byData_.clear();
}

int32_t MemoryPool::ChunkCount() const {
  int32_t count = 0;
  for (Chunk* chunk = chunks_; chunk; chunk = chunk->next) ++count;
  return count;
}

int32_t MemoryPool::FreeBlockCount() const {
  int32_t count = 0;
  for (Chunk* chunk = chunks_; chunk; chunk = chunk->next) count += chunk->freeBlocks;
  return count;
}

int32_t MemoryPool::NewestChunkBytes() const { return chunks_ ? chunks_->size : 0; }

bool MemoryPool::Owns(const void* block) const { return ChunkHolding(static_cast<const char*>(block)) != nullptr; }

}  // namespace vorlan
