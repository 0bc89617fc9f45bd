#pragma once
// An engine's collected heap: chunks from the script address space filled by
// bump allocation, and a two-phase mark-and-compact collector with finalizers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "script/script_blocks.h"
#include "script/script_table_index.h"

namespace vorlan {

struct ScriptState;

// Smallest chunk, in 32-bit words: large enough that most scripts live in one
// chunk, small enough that an idle engine costs little.
constexpr uint32_t kChunkWords = 3000;

struct ScriptChunk {
  ScriptChunk* next;
  uint8_t* fill;  // end of the used part (the current chunk's is refreshed on switches and collections)
  uint8_t* end;
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(ScriptChunk) % 8 == 0);

class ScriptHeap {
 public:
  // Clears the heap and makes the first chunk, the two tables, the first four
  // name numbers and the exception constants; 1/0.
  int32_t Init(ScriptState* state);
  // Gives every chunk back to the address space.
  void Release();

  // A block of the type with room for bytes (rounded up to words); raises 2
  // when no room can be made. It is all zeros but the filled bytes from
  // offset fillFrom, which the maker writes at once.
  ScriptHeapBlock* Alloc(int32_t type, uint64_t bytes, uint64_t fillFrom = 0, uint64_t filled = 0);
  // Blocks up to this size are cleared whole by fixed stores.
  static constexpr uint64_t kSmallClear = 32;
  // Alloc's inline part alone: a small block where the current chunk has
  // room, or null (nothing happened, no collection ran). It never raises.
  ScriptHeapBlock* AllocSmall(int32_t type, uint64_t bytes);
  // Texts of length bytes; with filled set, the maker writes every byte of
  // the text before anything else may look at it.
  ScriptStringBlock* NewString(int64_t length, bool filled = false);
  ScriptBytesBlock* NewBytes(int64_t length, bool filled = false);
  ScriptArrayBlock* NewArray(int64_t count);
  ScriptObjectBlock* NewObject(const ScriptValue& classValue);
  ScriptStringBlock* NewStringFromText(const char* text);
  ScriptDictionary* NewDictionary(const ScriptValue& owner);
  ScriptClass* NewClass(const char* name, const ScriptValue& parent);
  ScriptEntry* NewEntry(const ScriptValue& table, const char* name, int32_t kind);
  // New entry in front of the table; an older entry of the same name stays behind it.
  ScriptEntry* AddEntry(const ScriptValue& table, const char* name, int32_t kind);
  // The first entry of one of this heap's tables by name or name number, as
  // ScriptDictionary's FindByName and FindById answer, through the tables' index.
  ScriptEntry* FindEntry(const ScriptValue& table, const char* name) {
    return tableIndex.FindByName(table, name, moves);
  }
  ScriptEntry* FindEntry(const ScriptValue& table, int32_t nameNumber) {
    return tableIndex.FindById(table, nameNumber, moves);
  }
  const ScriptTableIndex& TableIndex() const { return tableIndex; }

  // Answers the previous switch; 0 = no collection may run.
  int32_t EnableCollection(int32_t on);
  // One full collection when the switch is on.
  void Collect();

  int32_t ChunkCount() const;
  uint64_t CollectionCount() const { return collections; }
  // Reference cells the marking looked at, over every collection and both
  // its phases: the collector's work, which grows with the live data.
  uint64_t MarkedCellCount() const { return markedCells; }
  // The longest collection so far, in nanoseconds of the steady clock: the
  // pause a script sees, since collecting stops the run.
  uint64_t LongestPause() const { return longestPause; }
  // Raised once blocks have moved; what caches code or block addresses keys on
  // it, since finalizers run code after a collection began but before the move.
  uint64_t MoveCount() const { return moves; }
  // Size in bytes of the block at p (raises 1 for an unknown type byte).
  // Inline: every collection walks every block by it.
  uint64_t BlockBytes(const ScriptHeapBlock* block) const;

  ScriptState* state;
  ScriptChunk* firstChunk;
  ScriptChunk* current;
  uint8_t* alloc;
  uint8_t* chunkEnd;
  int32_t collection;
  int32_t finalizing;      // finalizers are running: no nested collection
  uint64_t collections;
  uint64_t markedCells;
  uint64_t moves;
  uint64_t longestPause;
  uint64_t lookupEpoch;    // raised when blocks move or a table gains an entry: what caches of lookups key on
  uint64_t objectBlocks;   // object blocks in the heap (the last collection's live ones and those made since)
  uint32_t* markStack;     // offsets of the blocks marked, in marking order; reserved per collection
  uint64_t markCapacity;
  uint64_t markedBlocks;   // entries of markStack the last marking filled
  uint64_t lastMarked;     // blocks the last collection found alive
  // Test and fuzz hook: with the interpreter's collectPeriod, every
  // collectPeriod-th instruction of a run loop asks for a collection, and
  // with a limit set every kObjectsPerRequest-th object made asks too (each
  // constructor runs a loop of its own, which may end before its period).
  // Past requestLimit requests (0: no limit) each request made while a
  // script runs ends the run with error 1, which no try takes (as a broken
  // heap does), so any program stops, finalizers and endless loops inside
  // try blocks included.
  uint64_t requestLimit;
  uint64_t requests;
  uint64_t requestObjects;
  static constexpr uint64_t kObjectsPerRequest = 1024;

 private:
  ScriptTableIndex tableIndex;

  void CollectNow();
  // One request against requestLimit (see there).
  void CountRequest();
  [[noreturn]] void RaiseBadBlock(const ScriptHeapBlock* block) const;
  ScriptHeapBlock* AllocOther(int32_t type, uint64_t bytes, uint64_t fillFrom, uint64_t filled);
  [[noreturn]] void RaiseBadLength(int64_t length);
  uint8_t* Fit(uint64_t words);
  uint8_t* TakeFrom(uint64_t words);
  ScriptChunk* NewChunk(uint64_t words);
  void GrowWhenCrowded(uint64_t words);
  uint64_t CountBlocks();
  bool ReserveMarkStack();
  // Marks what the roots reach, listing each block marked in markStack;
  // with thread set it threads every reference cell as it goes, and at a
  // block of unknown type undoes that and raises 1.
  void MarkRoots(bool thread);
  template <class Visit, class After>
  void ForEachRoot(Visit&& visit, After&& after);
  void FinalizePhase();
  void RelocateChunk(ScriptChunk* chunk);
  // Answers the object blocks left in the chunk.
  uint64_t CompactChunk(ScriptChunk* chunk);
  // Relocates and slides every chunk by the sorted list of marked blocks;
  // answers the object blocks left.
  uint64_t SlideListed();
  // Steps through the blocks of [begin, end); raises 1 for an unknown type or a
  // block that runs past the end.
  template <class Visit>
  void WalkBlocks(uint8_t* begin, uint8_t* end, Visit&& visit);
};

// Inline where the current chunk has room for a small block, which is cleared
// whole (the maker writes its filled bytes afterwards); the stores may run on
// into the chunk's free part.
inline ScriptHeapBlock* ScriptHeap::AllocSmall(int32_t type, uint64_t bytes) {
  uint8_t* p = alloc;
  if (bytes > kSmallClear || current == nullptr || uint64_t(chunkEnd - p) < kSmallClear) return nullptr;
  alloc = p + ((bytes + 3) & ~uint64_t(3));
  std::memset(p, 0, kSmallClear);
  auto* block = reinterpret_cast<ScriptHeapBlock*>(p);
  block->type = static_cast<uint8_t>(type);
  return block;
}

inline ScriptHeapBlock* ScriptHeap::Alloc(int32_t type, uint64_t bytes, uint64_t fillFrom, uint64_t filled) {
  if (ScriptHeapBlock* block = AllocSmall(type, bytes)) return block;
  return AllocOther(type, bytes, fillFrom, filled);
}

// Inline: the text functions make a string in nearly every call.
inline ScriptStringBlock* ScriptHeap::NewString(int64_t length, bool filled) {
  if (static_cast<uint64_t>(length) > INT32_MAX) RaiseBadLength(length);
  auto* s = reinterpret_cast<ScriptStringBlock*>(Alloc(SV_STRING, kStringBlockBytes + uint64_t(length),
                                                       offsetof(ScriptStringBlock, text), filled ? length : 0));
  s->length = static_cast<int32_t>(length);
  return s;
}

inline uint64_t ScriptHeap::BlockBytes(const ScriptHeapBlock* block) const {
  const auto round = [](uint64_t bytes) { return (bytes + 3) & ~uint64_t(3); };
  switch (block->type) {
    case SV_STRING:
      return round(kStringBlockBytes + uint32_t(reinterpret_cast<const ScriptStringBlock*>(block)->length));
    case SV_OBJECT:
      return round(kObjectBlockBytes + 16 * uint64_t(reinterpret_cast<const ScriptObjectBlock*>(block)->classValue.w2));
    case SV_ARRAY:
      return round(kArrayBlockBytes + 16 * uint64_t(uint32_t(reinterpret_cast<const ScriptArrayBlock*>(block)->count)));
    case SV_BYTES:
      return round(kBytesBlockBytes + uint32_t(reinterpret_cast<const ScriptBytesBlock*>(block)->length));
    case SV_CLASS:
      return round(kClassBlockBytes);
    case SV_DICTIONARY:
      return round(kDictionaryBlockBytes);
    case SV_ENTRY:
      return round(kEntryBlockBytes);
    default:
      RaiseBadBlock(block);
  }
}

}  // namespace vorlan
