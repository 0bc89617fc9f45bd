// The collector of an engine's heap: mark from the roots, finalize unreachable
// objects (where the heap holds any object), then mark again, thread every
// reference into a chain at its block, rewrite the chains to the blocks' new
// places and slide the live blocks down. A heap of few live blocks is slid by
// the sorted list of the marked ones; a denser one by a walk over every block
// that notes each run of dead blocks, which the slide then steps over.
// No forwarding table is needed; the mark stack is reserved before marking so a
// collection never stops half-way for want of memory.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "script/script_errors.h"
#include "script/script_heap.h"
#include "script/script_interpreter.h"
#include "script/script_space.h"
#include "script/script_state.h"

namespace vorlan {

namespace {

bool IsReference(const ScriptValue& v) {
  if (v.w1 == 0) return false;
  switch (v.type) {
    case SV_CLASS:
    case SV_OBJECT:
    case SV_ARRAY:
    case SV_BYTES:
    case SV_STRING:
    case SV_BYTECODE:
    case SV_DICTIONARY:
    case SV_ENTRY:
      return true;
    case SV_POINTER:
    case SV_TRYMARK:
      return v.w3 == kCodeLinkTag;  // a frame's or try marker's saved function
    default:
      return false;
  }
}

// Marks the clear state of a collection even when it unwinds.
class FinalizingScope {
 public:
  explicit FinalizingScope(int32_t& flag) : flag_(flag) { flag_ = 1; }
  ~FinalizingScope() { flag_ = 0; }

 private:
  int32_t& flag_;
};

}  // namespace

template <class Visit>
void ScriptHeap::WalkBlocks(uint8_t* begin, uint8_t* end, Visit&& visit) {
  uint8_t* p = begin;
  while (p < end) {
    auto* block = reinterpret_cast<ScriptHeapBlock*>(p);
    uint64_t bytes = BlockBytes(block);
    if (bytes > uint64_t(end - p)) RaiseScriptError(state->handle, SCRIPT_ERR_BAD_TYPE, int32_t(block->type));
    visit(block, bytes);
    p += bytes;
  }
}

// Sorting the list of n marked blocks costs some ten instructions per block
// and halving, a walk some twenty a block, dead or alive, and blocks average
// some tens of bytes: the list pays where the heap's used bytes exceed
// 16 n log2 n.
// The types a block may have (BlockBytes raises for any other).
bool KnownBlockType(uint8_t type) {
  constexpr uint32_t kKnown = 1u << SV_STRING | 1u << SV_OBJECT | 1u << SV_ARRAY | 1u << SV_BYTES |
                              1u << SV_CLASS | 1u << SV_DICTIONARY | 1u << SV_ENTRY;
  return type < 32 && (kKnown >> type & 1) != 0;
}

bool ListedSlidePays(uint64_t marked, uint64_t usedBytes) {
  return marked * 16 * uint64_t(std::bit_width(marked)) <= usedBytes;
}

// Mark stack entries reserved from the heap's size alone (4 MB); larger heaps
// count their blocks instead.
constexpr uint64_t kMarkStackBound = uint64_t(1) << 20;

uint64_t ScriptHeap::CountBlocks() {
  if (current != nullptr) current->fill = alloc;
  uint64_t n = 0;
  for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next)
    WalkBlocks(c->Data(), c->fill, [&](ScriptHeapBlock*, uint64_t) { ++n; });
  return n;
}

bool ScriptHeap::ReserveMarkStack() {
  // Each block enters the stack at most once, when it gets its mark. No block
  // is smaller than its header, so for a heap of moderate size its bytes bound
  // the count without a walk over every block.
  if (current != nullptr) current->fill = alloc;  // the walks below stop at each chunk's fill
  uint64_t heapBytes = 0;
  for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) heapBytes += uint64_t(c->end - c->Data());
  const uint64_t bound = heapBytes / sizeof(ScriptHeapBlock) + 1;
  if (bound <= markCapacity) return true;
  const uint64_t need = bound <= kMarkStackBound ? bound : CountBlocks() + 1;
  if (need <= markCapacity) return true;
  delete[] markStack;
  markStack = new (std::nothrow) uint32_t[need];
  markCapacity = markStack ? need : 0;
  return markStack != nullptr;
}

// The reference cells a block holds (none for texts and bytes).
template <class Visit>
void ForEachCell(ScriptHeapBlock* block, Visit&& visit) {
  switch (block->type) {
    case SV_CLASS: {
      auto* cls = reinterpret_cast<ScriptClass*>(block);
      visit(&cls->name);
      visit(&cls->parent);
      visit(&cls->memberTable);
      visit(&cls->methodTable);
      break;
    }
    case SV_OBJECT: {
      auto* object = reinterpret_cast<ScriptObjectBlock*>(block);
      visit(&object->classValue);
      for (uint32_t i = 0; i < object->classValue.w2; ++i) visit(&object->members[i]);
      break;
    }
    case SV_ARRAY: {
      auto* array = reinterpret_cast<ScriptArrayBlock*>(block);
      for (int32_t i = 0; i < array->count; ++i) visit(&array->items[i]);
      break;
    }
    case SV_DICTIONARY: {
      auto* table = reinterpret_cast<ScriptDictionary*>(block);
      visit(&table->owner);
      visit(&table->first);
      break;
    }
    case SV_ENTRY: {
      auto* entry = reinterpret_cast<ScriptEntry*>(block);
      visit(&entry->owner);
      visit(&entry->name);
      visit(&entry->value);
      visit(&entry->next);
      break;
    }
    default:
      break;
  }
}

// Every root cell, each once; after is called between them (marking drains
// its queue there, so the queue stays short).
template <class Visit, class After>
void ScriptHeap::ForEachRoot(Visit&& visit, After&& after) {
  ScriptState* s = state;
  ScriptInterpreter& vm = s->interpreter;
  if (vm.sp != nullptr) {
    visit(&vm.function);
    after();
    for (ScriptValue* c = vm.sp; c < vm.stackTop; ++c) {
      visit(c);
      after();
    }
  }
  for (ScriptValue& v : s->variables) visit(&v), after();
  for (ScriptValue& v : s->temps) visit(&v), after();
  visit(&s->thrown);
  after();
  visit(&s->rootParent);
  visit(&s->globalTable);
  after();
  visit(&s->classTable);
  after();
}

void ScriptHeap::MarkRoots(bool thread) {
  // A queue rather than a stack: every block marked stays listed, in
  // markStack[0, top), for the slide that may go by the list.
  uint64_t top = 0;
  uint64_t next = 0;
  uint64_t cells = 0;
  auto markCell = [&](ScriptValue* cell) {
    ++cells;
    if (!IsReference(*cell)) return;
    auto* block = static_cast<ScriptHeapBlock*>(ScriptAddress(cell->w1));
    if (thread) {
      uint32_t link = block->link;
      block->link = ScriptOffset(cell);
      cell->w1 = link;
    }
    if (block->flags & kBlockMarked) return;
    block->flags |= kBlockMarked;
    markStack[top++] = ScriptOffset(block);
  };
  // A block of unknown type holds no cells that are drained.
  auto drain = [&] {
    while (next < top) ForEachCell(static_cast<ScriptHeapBlock*>(ScriptAddress(markStack[next++])), markCell);
  };
  ForEachRoot(markCell, drain);
  markedBlocks = top;
  markedCells += cells;
  if (!thread) return;
  // A block the slide could not size: every threaded cell is in the chain of
  // a listed block, so each gets its block's offset back, and the blocks
  // lose their marks, before the error.
  for (uint64_t i = 0; i < top; ++i) {
    auto* unknown = static_cast<ScriptHeapBlock*>(ScriptAddress(markStack[i]));
    if (KnownBlockType(unknown->type)) continue;
    for (uint64_t k = 0; k < top; ++k) {
      auto* block = static_cast<ScriptHeapBlock*>(ScriptAddress(markStack[k]));
      for (uint32_t link = block->link; link != 0;) {
        auto* cell = static_cast<ScriptValue*>(ScriptAddress(link));
        link = cell->w1;
        cell->w1 = markStack[k];
      }
      block->link = 0;
      block->flags &= uint8_t(~kBlockMarked);
    }
    RaiseBadBlock(unknown);
  }
}

void ScriptHeap::FinalizePhase() {
  // Only the blocks that exist now are walked: finalizers may add blocks (and
  // chunks), which this phase leaves alone.
  struct Span {
    uint8_t* begin;
    uint8_t* end;
  };
  std::vector<Span> spans;
  for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) spans.push_back({c->Data(), c->fill});
  FinalizingScope scope(finalizing);
  for (const Span& span : spans) {
    WalkBlocks(span.begin, span.end, [&](ScriptHeapBlock* block, uint64_t) {
      if (block->flags & kBlockMarked) {
        block->flags &= uint8_t(~kBlockMarked);
      } else if (block->type == SV_OBJECT) {
        ScriptValue object{};
        object.SetBlock(SV_OBJECT, block);
        state->interpreter.RunFinalizers(object);
      }
    });
  }
}

void ScriptHeap::RelocateChunk(ScriptChunk* chunk) {
  uint8_t* to = chunk->Data();
  // Each run of dead blocks keeps its length in the link word of its first
  // block (a dead block is in no chain), so the slide steps over it at once.
  ScriptHeapBlock* gap = nullptr;
  auto closeGap = [&](const uint8_t* at) {
    if (gap == nullptr) return;
    gap->link = static_cast<uint32_t>(at - reinterpret_cast<uint8_t*>(gap));
    gap = nullptr;
  };
  WalkBlocks(chunk->Data(), chunk->fill, [&](ScriptHeapBlock* block, uint64_t bytes) {
    if (!(block->flags & kBlockMarked)) {
      if (gap == nullptr) gap = block;
      return;
    }
    closeGap(reinterpret_cast<uint8_t*>(block));
    uint32_t target = ScriptOffset(to);
    for (uint32_t link = block->link; link != 0;) {
      auto* cell = static_cast<ScriptValue*>(ScriptAddress(link));
      link = cell->w1;
      cell->w1 = target;
    }
    block->link = 0;
    to += bytes;
  });
  closeGap(chunk->fill);
}

uint64_t ScriptHeap::CompactChunk(ScriptChunk* chunk) {
  uint8_t* to = chunk->Data();
  uint64_t objects = 0;
  // Only live blocks and the gaps' first blocks are read; a block moves down
  // over space already passed, so no gap length is overwritten before use.
  for (uint8_t* p = chunk->Data(); p < chunk->fill;) {
    auto* block = reinterpret_cast<ScriptHeapBlock*>(p);
    if (!(block->flags & kBlockMarked)) {
      if (block->link == 0) RaiseBadBlock(block);
      p += block->link;
      continue;
    }
    const uint64_t bytes = BlockBytes(block);
    objects += block->type == SV_OBJECT;
    if (to != p) std::memmove(to, p, bytes);
    reinterpret_cast<ScriptHeapBlock*>(to)->flags &= uint8_t(~kBlockMarked);
    to += bytes;
    p += bytes;
  }
  chunk->fill = to;
  return objects;
}

// The slide by the list of marked blocks, in address order: where few blocks
// live in a large heap, the dead ones are never read. Chunks are disjoint
// regions of the space, so each one's blocks are one run of the sorted list.
uint64_t ScriptHeap::SlideListed() {
  uint32_t* const listed = markStack;
  uint32_t* const listedEnd = markStack + markedBlocks;
  std::sort(listed, listedEnd);
  auto blocksOf = [&](ScriptChunk* chunk) {
    return std::pair{std::lower_bound(listed, listedEnd, ScriptOffset(chunk->Data())),
                     std::lower_bound(listed, listedEnd, ScriptOffset(chunk->fill))};
  };
  for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) {
    uint8_t* to = c->Data();
    const auto [begin, end] = blocksOf(c);
    for (const uint32_t* at = begin; at != end; ++at) {
      auto* block = static_cast<ScriptHeapBlock*>(ScriptAddress(*at));
      const uint32_t target = ScriptOffset(to);
      for (uint32_t link = block->link; link != 0;) {
        auto* cell = static_cast<ScriptValue*>(ScriptAddress(link));
        link = cell->w1;
        cell->w1 = target;
      }
      block->link = 0;
      to += BlockBytes(block);
    }
  }
  uint64_t objects = 0;
  for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) {
    uint8_t* to = c->Data();
    const auto [begin, end] = blocksOf(c);
    for (const uint32_t* at = begin; at != end; ++at) {
      auto* block = static_cast<ScriptHeapBlock*>(ScriptAddress(*at));
      const uint64_t bytes = BlockBytes(block);
      objects += block->type == SV_OBJECT;
      if (to != reinterpret_cast<uint8_t*>(block)) std::memmove(to, block, bytes);
      reinterpret_cast<ScriptHeapBlock*>(to)->flags &= uint8_t(~kBlockMarked);
      to += bytes;
    }
    c->fill = to;
  }
  return objects;
}

void ScriptHeap::CountRequest() {
  if (requestLimit != 0 && ++requests > requestLimit && state != nullptr && state->interpreter.sp != nullptr)
    RaiseScriptError(state->handle, SCRIPT_ERR_BAD_TYPE, 0);
}

void ScriptHeap::Collect() {
  CountRequest();
  if (!collection || finalizing || state == nullptr || firstChunk == nullptr) return;
  const auto start = std::chrono::steady_clock::now();
  CollectNow();
  const auto pause = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  longestPause = std::max<uint64_t>(longestPause, uint64_t(pause.count()));
}

void ScriptHeap::CollectNow() {
  ++collections;
  // An unknown block raises before anything is threaded (or after the
  // threads are undone); the marks made so far go with it, so the next
  // collection marks afresh.
  struct MarksClearedOnUnwind {
    ScriptHeap& heap;
    bool armed = true;
    ~MarksClearedOnUnwind() {
      if (!armed) return;
      for (uint64_t i = 0; i < heap.markedBlocks; ++i)
        static_cast<ScriptHeapBlock*>(ScriptAddress(heap.markStack[i]))->flags &= uint8_t(~kBlockMarked);
    }
  } unwind{*this};
  markedBlocks = 0;
  // Phase 0: finalize what no root reaches; nothing is freed yet. Only
  // objects have finalizers: a heap without one skips it.
  const bool finalized = objectBlocks != 0;
  if (finalized) {
    if (!ReserveMarkStack()) return;
    MarkRoots(false);
    FinalizePhase();
    markedBlocks = 0;  // the walk cleared every mark; the list may be given back below
  }
  // Phase 1: mark and thread, rewrite, slide. Every block the slide reads is
  // checked before or while its references are threaded: the marking undoes
  // its threads at an unknown block, a walk checks every block first. The
  // slide goes by the list where the last collection's count of live blocks
  // says it pays (a first collection walks).
  if (!ReserveMarkStack()) return;
  uint64_t usedBytes = 0;
  for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) usedBytes += uint64_t(c->fill - c->Data());
  const bool listed = collections > 1 && ListedSlidePays(lastMarked, usedBytes);
  if (!listed && !finalized)
    for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) WalkBlocks(c->Data(), c->fill, [](ScriptHeapBlock*, uint64_t) {});
  MarkRoots(true);
  unwind.armed = false;
  lastMarked = markedBlocks;
  // Where every block was checked (by a walk here or by the finalizing walk),
  // the count just found decides; else the dead blocks must stay unread.
  if ((listed && !finalized) || ListedSlidePays(markedBlocks, usedBytes)) {
    objectBlocks = SlideListed();
  } else {
    for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) RelocateChunk(c);
    uint64_t objects = 0;
    for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) objects += CompactChunk(c);
    objectBlocks = objects;
  }
  ++moves;
  ++lookupEpoch;
  current = firstChunk;
  alloc = current->fill;
  chunkEnd = current->end;
  if (state->interpreter.sp == nullptr) state->interpreter.function.SetNil();
}

}  // namespace vorlan
