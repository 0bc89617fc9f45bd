#pragma once
// The process-wide script address space. Heap references in script values are
// 32-bit byte offsets from its base, so everything a collector may thread a
// reference chain through (heap chunks, value stacks, variable slots, roots)
// is allocated here. Up to 4 GiB of address space is reserved once, without
// memory behind it; engines take zero-filled regions under a mutex and give
// them back when freed.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "script/script_value.h"

namespace vorlan {

// Every native function, method and constructor of the whole script API fits
// with room to spare; the table is fixed so the interpreter reads it unlocked.
constexpr uint32_t kMaxScriptHandlers = 16384;

// The in-place forms of a native that takes two arguments and answers a long:
// the exact form answers that long from the arguments (in call order), or
// kScriptInPlaceRefused where the handler itself must run (to raise its
// error); the zero form answers only whether that long would be zero: zero
// where it would, any other long where not, or the same refusal. Neither may
// allocate, raise or run script code.
using ScriptInPlace2 = int64_t (*)(const ScriptValue& first, const ScriptValue& second);
constexpr int64_t kScriptInPlaceRefused = INT64_MIN;
// Any answer below a long's range reads as refused: one compare with an
// immediate instead of a 64-bit constant loaded.
inline bool ScriptInPlaceRefused(int64_t answer) { return answer < INT32_MIN; }

// Every user links the library statically: hidden, the base is read straight
// from its own address instead of through the global offset table (-fPIC).
#if defined(__GNUC__)
#define SCRIPT_SPACE_LOCAL __attribute__((visibility("hidden")))
#else
#define SCRIPT_SPACE_LOCAL
#endif

namespace script_space_detail {
extern SCRIPT_SPACE_LOCAL unsigned char* base;  // set before the first region is handed out
// The handler table (index i + 1 at i), appended under a lock; a handler is
// stored before the count that shows it.
extern SCRIPT_SPACE_LOCAL std::atomic<ScriptHandler> handlers[kMaxScriptHandlers];
extern SCRIPT_SPACE_LOCAL std::atomic<uint32_t> handlerCount;
extern SCRIPT_SPACE_LOCAL std::atomic<ScriptInPlace2> inPlaceForms[kMaxScriptHandlers + 1];  // by index; 0 holds null
extern SCRIPT_SPACE_LOCAL std::atomic<ScriptInPlace2> inPlaceZeroForms[kMaxScriptHandlers + 1];
}

inline void* ScriptAddress(uint32_t offset) {
  return script_space_detail::base + offset;
}
inline uint32_t ScriptOffset(const void* address) {
  return static_cast<uint32_t>(static_cast<const unsigned char*>(address) - script_space_detail::base);
}

// A zero-filled region of at least bytes (rounded up to pages), never at offset
// 0, or null when the space is exhausted or cannot be reserved.
void* ScriptSpaceAlloc(uint64_t bytes);
// Gives a region of ScriptSpaceAlloc back; null is ignored.
void ScriptSpaceFree(void* region);
// Bytes of the space in use (for tests and diagnostics).
uint64_t ScriptSpaceInUse();
// Caps the bytes that may be in use at once (0 = the whole space); answers the
// old cap. Lets tests exhaust the space without using 4 GiB.
uint64_t SetScriptSpaceCap(uint64_t bytes);

// Native handlers in type-10 values are indices from 1 into one append-only
// table: the same handler always gets the same index.
uint32_t ScriptHandlerIndex(ScriptHandler handler);
// Null for an unknown index; inline, since every native call reads it.
inline ScriptHandler ScriptHandlerAt(uint32_t index) {
  if (index == 0 || index > script_space_detail::handlerCount.load(std::memory_order_acquire)) return nullptr;
  return script_space_detail::handlers[index - 1].load(std::memory_order_relaxed);
}
// Gives a handler its in-place forms, which calls of it with two arguments
// loaded straight may run instead (the same for every engine). Without a zero
// form the exact one serves, whose answers fit both.
void SetScriptInPlaceForm(ScriptHandler handler, ScriptInPlace2 exact, ScriptInPlace2 zero = nullptr);
// The exact in-place form of the handler at index, or null. A slot of no
// handler holds null, so the count need not be read.
inline ScriptInPlace2 ScriptInPlaceAt(uint32_t index) {
  // An index out of range reads slot 0, without a branch.
  const uint32_t slot = index <= kMaxScriptHandlers ? index : 0;
  return script_space_detail::inPlaceForms[slot].load(std::memory_order_relaxed);
}
// The zero form of the handler at index, or null, read the same way.
inline ScriptInPlace2 ScriptInPlaceZeroAt(uint32_t index) {
  const uint32_t slot = index <= kMaxScriptHandlers ? index : 0;
  return script_space_detail::inPlaceZeroForms[slot].load(std::memory_order_relaxed);
}

}  // namespace vorlan
