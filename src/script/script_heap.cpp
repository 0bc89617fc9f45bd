#include "script/script_heap.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "script/script_errors.h"
#include "script/script_interpreter.h"
#include "script/script_names.h"
#include "script/script_space.h"
#include "script/script_state.h"

namespace vorlan {

namespace {

// The largest block: its size must fit the 32-bit offsets of the space.
constexpr uint64_t kMaxBlockBytes = uint64_t(1) << 31;

// Restores the collection switch when a maker ends, by return or by unwind.
class CollectionOff {
 public:
  explicit CollectionOff(ScriptHeap& heap) : heap_(heap), old_(heap.EnableCollection(0)) {}
  ~CollectionOff() { heap_.EnableCollection(old_); }

 private:
  ScriptHeap& heap_;
  int32_t old_;
};

struct ExceptionConstant {
  const char* name;
  int32_t code;
};
constexpr ExceptionConstant kExceptionConstants[] = {
    {"ExOutOfMemory", 2},     {"ExToMuchParameter", 3}, {"ExToLessParameter", 4}, {"ExBadType", 5},
    {"ExNotAFunction", 7},    {"ExNotAMethod", 8},      {"ExNotAMember", 9},      {"ExMemberNotPublic", 10},
    {"ExIsProtected", 11},    {"ExIsPrivate", 12},      {"ExOutOfRange", 13},     {"ExDivisionByZero", 15},
};

// Blocks of the size just asked for that must fit after a collection before
// the heap stops growing; small requests never reach it.
constexpr uint64_t kRoomAfterCollection = 16;

uint64_t Words(uint64_t bytes) { return (bytes + 3) / 4; }

}  // namespace

int32_t ScriptHeap::Init(ScriptState* s) {
  state = s;
  firstChunk = current = nullptr;
  alloc = chunkEnd = nullptr;
  collection = 0;
  finalizing = 0;
  collections = 0;
  markedCells = 0;
  moves = 0;
  tableIndex.Clear(moves);
  longestPause = 0;
  lookupEpoch = 0;
  objectBlocks = 0;
  markStack = nullptr;
  markCapacity = 0;
  markedBlocks = 0;
  lastMarked = 0;
  requestLimit = 0;
  requests = 0;
  requestObjects = 0;
  ScriptEngine* engine = s->handle;
  int32_t code = ScriptBoundary([&] {
    ScriptChunk* chunk = NewChunk(kChunkWords);
    if (chunk == nullptr) RaiseScriptError(engine, SCRIPT_ERR_MEMORY);
    current = chunk;
    alloc = chunk->fill;
    chunkEnd = chunk->end;
    s->rootParent.SetNil();
    s->globalTable.SetBlock(SV_DICTIONARY, NewDictionary(s->rootParent));
    s->classTable.SetBlock(SV_DICTIONARY, NewDictionary(s->rootParent));
    InternScriptName("main");
    InternScriptName("constructor");
    InternScriptName("finalize");
    AddEntry(s->globalTable, "ExLastException", SE_CONSTANT);
    for (const ExceptionConstant& c : kExceptionConstants)
      AddEntry(s->globalTable, c.name, SE_CONSTANT)->value.SetException(c.code);
  });
  return code == 0;
}

void ScriptHeap::Release() {
  while (firstChunk != nullptr) {
    ScriptChunk* next = firstChunk->next;
    ScriptSpaceFree(firstChunk);
    firstChunk = next;
  }
  current = nullptr;
  alloc = chunkEnd = nullptr;
  delete[] markStack;
  markStack = nullptr;
  markCapacity = 0;
  tableIndex.Clear(moves);
}

ScriptChunk* ScriptHeap::NewChunk(uint64_t words) {
  auto* chunk = static_cast<ScriptChunk*>(ScriptSpaceAlloc(sizeof(ScriptChunk) + words * 4));
  if (chunk == nullptr) return nullptr;
  chunk->next = firstChunk;
  chunk->fill = chunk->Data();
  chunk->end = chunk->Data() + words * 4;
  firstChunk = chunk;
  return chunk;
}

int32_t ScriptHeap::ChunkCount() const {
  int32_t n = 0;
  for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) ++n;
  return n;
}

int32_t ScriptHeap::EnableCollection(int32_t on) {
  int32_t old = collection;
  collection = on;
  return old;
}

uint8_t* ScriptHeap::TakeFrom(uint64_t words) {
  if (current == nullptr || uint64_t(chunkEnd - alloc) < words * 4) return nullptr;
  uint8_t* p = alloc;
  alloc += words * 4;
  return p;
}

uint8_t* ScriptHeap::Fit(uint64_t words) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (uint8_t* p = TakeFrom(words)) return p;
    for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) {
      if (c == current || uint64_t(c->end - c->fill) < words * 4) continue;
      current->fill = alloc;
      current = c;
      alloc = c->fill;
      chunkEnd = c->end;
      return TakeFrom(words);
    }
    if (attempt == 0) {
      const uint64_t before = collections;
      Collect();
      if (collections != before) GrowWhenCrowded(words);
    }
  }
  ScriptChunk* old = current;
  if (old != nullptr) old->fill = alloc;
  // A heap that stays full after collecting grows by a quarter at least, so a
  // script that builds a large live structure pays a logarithmic number of
  // collections instead of one per smallest chunk.
  uint64_t heapWords = 0;
  for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) heapWords += uint64_t(c->end - c->Data()) / 4;
  uint64_t size = words > kChunkWords ? words : kChunkWords;
  if (heapWords / 4 > size) size = heapWords / 4;
  ScriptChunk* chunk = NewChunk(size);
  if (chunk == nullptr && size > words) chunk = NewChunk(words > kChunkWords ? words : kChunkWords);
  if (chunk == nullptr) return nullptr;
  current = chunk;
  alloc = chunk->fill;
  chunkEnd = chunk->end;
  return TakeFrom(words);
}

void ScriptHeap::GrowWhenCrowded(uint64_t words) {
  // Each collection marks every live block, so it must be paid for by at
  // least as many bytes made since the last: a heap whose live data outgrew
  // the smallest chunk keeps free room of its live size after a collection,
  // and the marking per byte made stays the same however much data lives
  // (a large live array beside a few free bytes collected every few dozen
  // objects). Live data that fits one smallest chunk costs little to mark;
  // such a heap keeps to its chunks and compacts. A collection that leaves
  // room for only a few more blocks of the size asked for doubles the heap,
  // so building a long string does not collect on every step.
  if (current == nullptr) return;
  current->fill = alloc;
  uint64_t heapWords = 0;
  uint64_t freeWords = 0;
  for (ScriptChunk* c = firstChunk; c != nullptr; c = c->next) {
    heapWords += uint64_t(c->end - c->Data()) / 4;
    freeWords += uint64_t(c->end - c->fill) / 4;
  }
  const uint64_t liveWords = heapWords - freeWords;
  uint64_t size = 0;
  if (freeWords < kRoomAfterCollection * words)
    size = heapWords > words ? heapWords : words;
  else if (liveWords > kChunkWords && freeWords < liveWords)
    size = liveWords - freeWords > kChunkWords ? liveWords - freeWords : kChunkWords;
  if (size == 0) return;
  // Growing is not needed for the request itself: where the pool cannot
  // give the chunk, the next collection comes sooner.
  if (ScriptChunk* chunk = NewChunk(size)) {
    current = chunk;
    alloc = chunk->fill;
    chunkEnd = chunk->end;
  }
}

ScriptHeapBlock* ScriptHeap::AllocOther(int32_t type, uint64_t bytes, uint64_t fillFrom, uint64_t filled) {
  ScriptEngine* engine = state->handle;
  if (bytes > kMaxBlockBytes) RaiseScriptError(engine, SCRIPT_ERR_MEMORY);
  uint64_t words = Words(bytes);
  // Fit takes from the current chunk first.
  uint8_t* p = Fit(words);
  if (p == nullptr) RaiseScriptError(engine, SCRIPT_ERR_MEMORY);
  // Compaction leaves old contents behind the live blocks; makers rely on zeros.
  // A small block is cleared whole by a few fixed stores (the maker writes its
  // filled bytes afterwards), which may run on into the chunk's free part.
  if (words * 4 <= kSmallClear && uint64_t(chunkEnd - p) >= kSmallClear) {
    std::memset(p, 0, kSmallClear);
  } else if (filled == 0) {
    std::memset(p, 0, words * 4);
  } else {
    std::memset(p, 0, fillFrom);
    std::memset(p + fillFrom + filled, 0, words * 4 - fillFrom - filled);
  }
  auto* block = reinterpret_cast<ScriptHeapBlock*>(p);
  block->type = static_cast<uint8_t>(type);
  return block;
}

void ScriptHeap::RaiseBadLength(int64_t length) {
  if (length < 0) RaiseScriptError(state->handle, SCRIPT_ERR_RANGE, static_cast<int32_t>(length));
  RaiseScriptError(state->handle, SCRIPT_ERR_MEMORY);
}

ScriptBytesBlock* ScriptHeap::NewBytes(int64_t length, bool filled) {
  if (static_cast<uint64_t>(length) > INT32_MAX) RaiseBadLength(length);
  auto* b = reinterpret_cast<ScriptBytesBlock*>(Alloc(SV_BYTES, kBytesBlockBytes + uint64_t(length),
                                                      offsetof(ScriptBytesBlock, data), filled ? length : 0));
  b->length = static_cast<int32_t>(length);
  return b;
}

ScriptArrayBlock* ScriptHeap::NewArray(int64_t count) {
  if (count < 0) RaiseScriptError(state->handle, SCRIPT_ERR_RANGE, static_cast<int32_t>(count));
  if (count > INT32_MAX) RaiseScriptError(state->handle, SCRIPT_ERR_MEMORY);
  auto* a = reinterpret_cast<ScriptArrayBlock*>(Alloc(SV_ARRAY, kArrayBlockBytes + 16 * uint64_t(count)));
  a->count = static_cast<int32_t>(count);
  return a;
}

ScriptObjectBlock* ScriptHeap::NewObject(const ScriptValue& classValue) {
  ScriptClass* cls = classValue.GetClass();
  if (cls == nullptr) RaiseScriptTypeError(state->handle, classValue.type, SV_CLASS);
  if (requestLimit != 0 && ++requestObjects % kObjectsPerRequest == 0) CountRequest();
  uint32_t members = static_cast<uint32_t>(cls->memberCount < 0 ? 0 : cls->memberCount);
  // The class may move while room is made: keep it in a root cell meanwhile.
  // A finalizer run by that collection may make objects too, so the cell's
  // earlier content comes back afterwards (nothing moves while finalizers run).
  struct Keep {
    ScriptValue& cell;
    ScriptValue earlier;
    ~Keep() { cell = earlier; }
  } keep{state->temps[0], state->temps[0]};
  keep.cell = classValue;
  auto* o = reinterpret_cast<ScriptObjectBlock*>(Alloc(SV_OBJECT, kObjectBlockBytes + 16 * uint64_t(members)));
  ++objectBlocks;
  o->classValue.type = SV_CLASS;
  o->classValue.w1 = keep.cell.w1;
  o->classValue.w2 = members;
  return o;
}

ScriptStringBlock* ScriptHeap::NewStringFromText(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  ScriptStringBlock* s = NewString(static_cast<int64_t>(n));
  if (n) std::memcpy(s->text, text, n);
  return s;
}

ScriptDictionary* ScriptHeap::NewDictionary(const ScriptValue& owner) {
  ScriptValue ownerCopy = owner;  // owner may live in a block that moves; no collection runs below
  CollectionOff off(*this);
  auto* d = reinterpret_cast<ScriptDictionary*>(Alloc(SV_DICTIONARY, kDictionaryBlockBytes));
  d->owner = ownerCopy;
  d->first.SetNil();
  return d;
}

ScriptClass* ScriptHeap::NewClass(const char* name, const ScriptValue& parent) {
  CollectionOff off(*this);
  ScriptValue parentCopy = parent;
  auto* cls = reinterpret_cast<ScriptClass*>(Alloc(SV_CLASS, kClassBlockBytes));
  cls->parent = parentCopy;
  cls->name.SetString(NewStringFromText(name));
  ScriptValue self;
  self = ScriptValue{};
  self.SetClass(cls);
  cls->memberTable.SetBlock(SV_DICTIONARY, NewDictionary(self));
  cls->methodTable.SetBlock(SV_DICTIONARY, NewDictionary(self));
  return cls;
}

ScriptEntry* ScriptHeap::NewEntry(const ScriptValue& table, const char* name, int32_t kind) {
  CollectionOff off(*this);
  ScriptValue tableCopy = table;
  auto* e = reinterpret_cast<ScriptEntry*>(Alloc(SV_ENTRY, kEntryBlockBytes));
  e->kind = kind;
  e->owner = tableCopy;
  e->value.SetNil();
  e->next.SetNil();
  e->name.SetString(NewStringFromText(name));
  int32_t number = InternScriptName(name);
  e->nameNumber = static_cast<uint16_t>(number < 0 ? 0xFFFF : number);
  return e;
}

ScriptEntry* ScriptHeap::AddEntry(const ScriptValue& table, const char* name, int32_t kind) {
  CollectionOff off(*this);
  ScriptEntry* e = NewEntry(table, name, kind);
  ++lookupEpoch;
  auto* d = static_cast<ScriptDictionary*>(table.Block());
  e->next = d->first;
  d->first.type = SV_ENTRY;
  d->first.w1 = ScriptOffset(e);
  tableIndex.Added(table, e);
  return e;
}

void ScriptHeap::RaiseBadBlock(const ScriptHeapBlock* block) const {
  RaiseScriptError(state->handle, SCRIPT_ERR_BAD_TYPE, static_cast<int32_t>(block->type));
}

}  // namespace vorlan
