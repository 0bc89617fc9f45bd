// The collector of an engine's heap: mark from the roots, finalize unreachable
// objects (where the heap holds any object), then mark again threading every
// reference into a chain at its block, rewrite the chains to the blocks' new
// places while noting each run of dead blocks, and slide the live blocks down
// over those runs.
// No forwarding table is needed; the mark stack is reserved before marking so a
// collection never stops half-way for want of memory.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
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

void ScriptHeap::MarkRoots(int32_t phase) {
  uint64_t top = 0;
  auto markCell = [&](ScriptValue* cell) {
    if (!IsReference(*cell)) return;
    auto* block = static_cast<ScriptHeapBlock*>(ScriptAddress(cell->w1));
    if (phase == 1) {
      uint32_t link = block->link;
      block->link = ScriptOffset(cell);
      cell->w1 = link;
    }
    if (block->flags & kBlockMarked) return;
    block->flags |= kBlockMarked;
    markStack[top++] = ScriptOffset(block);
  };
  auto drain = [&] {
    while (top > 0) {
      auto* block = static_cast<ScriptHeapBlock*>(ScriptAddress(markStack[--top]));
      switch (block->type) {
        case SV_CLASS: {
          auto* cls = reinterpret_cast<ScriptClass*>(block);
          markCell(&cls->name);
          markCell(&cls->parent);
          markCell(&cls->memberTable);
          markCell(&cls->methodTable);
          break;
        }
        case SV_OBJECT: {
          auto* object = reinterpret_cast<ScriptObjectBlock*>(block);
          markCell(&object->classValue);
          for (uint32_t i = 0; i < object->classValue.w2; ++i) markCell(&object->members[i]);
          break;
        }
        case SV_ARRAY: {
          auto* array = reinterpret_cast<ScriptArrayBlock*>(block);
          for (int32_t i = 0; i < array->count; ++i) markCell(&array->items[i]);
          break;
        }
        case SV_DICTIONARY: {
          auto* table = reinterpret_cast<ScriptDictionary*>(block);
          markCell(&table->owner);
          markCell(&table->first);
          break;
        }
        case SV_ENTRY: {
          auto* entry = reinterpret_cast<ScriptEntry*>(block);
          markCell(&entry->owner);
          markCell(&entry->name);
          markCell(&entry->value);
          markCell(&entry->next);
          break;
        }
        default:
          break;
      }
    }
  };
  ScriptState* s = state;
  ScriptInterpreter& vm = s->interpreter;
  if (vm.sp != nullptr) {
    markCell(&vm.function);
    drain();
    for (ScriptValue* c = vm.sp; c < vm.stackTop; ++c) {
      markCell(c);
      drain();
    }
  }
  for (ScriptValue& v : s->variables) markCell(&v), drain();
  for (ScriptValue& v : s->temps) markCell(&v), drain();
  markCell(&s->thrown);
  drain();
  markCell(&s->rootParent);
  markCell(&s->globalTable);
  drain();
  markCell(&s->classTable);
  drain();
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

void ScriptHeap::Collect() {
  if (requestLimit != 0 && ++requests > requestLimit && state != nullptr && state->interpreter.sp != nullptr)
    RaiseScriptError(state->handle, SCRIPT_ERR_BAD_TYPE, 0);
  if (!collection || finalizing || state == nullptr || firstChunk == nullptr) return;
  const auto start = std::chrono::steady_clock::now();
  CollectNow();
  const auto pause = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  longestPause = std::max<uint64_t>(longestPause, uint64_t(pause.count()));
}

void ScriptHeap::CollectNow() {
  ++collections;
  // Phase 0: finalize what no root reaches; nothing is freed yet. Only
  // objects have finalizers: a heap without one skips the mark and the walk.
  if (objectBlocks != 0) {
    if (!ReserveMarkStack()) return;
    MarkRoots(0);
    FinalizePhase();
  }
  // Phase 1: thread, rewrite, slide.
  if (!ReserveMarkStack()) return;
  MarkRoots(1);
  for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) RelocateChunk(c);
  uint64_t objects = 0;
  for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) objects += CompactChunk(c);
  objectBlocks = objects;
  ++moves;
  ++lookupEpoch;
  current = firstChunk;
  alloc = current->fill;
  chunkEnd = current->end;
  if (state->interpreter.sp == nullptr) state->interpreter.function.SetNil();
}

}  // namespace vorlan
