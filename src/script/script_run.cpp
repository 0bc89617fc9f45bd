// The dispatch loop of the byte-code machine. The code words are read through
// a raw pointer into the running function's code block, taken again after
// everything that may run a collection (calls, native handlers, returns,
// throws), since the collector moves code. Each handler ends in its own jump
// to the next (computed goto where the compiler has it, a switch elsewhere).
// Longs take fast paths before the general value routines; every check of
// the general paths stays, at the same moment. Frequent sequences on longs
// run as one step (threaded build only, and never while the test hook steps
// each instruction); any other case falls back to the single instructions.
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstddef>
#endif

#include "script/script_arithmetic.h"
#include "script/script_blocks.h"
#include "script/script_class.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_heap.h"
#include "script/script_interpreter.h"
#include "script/script_opcodes.h"
#include "script/script_space.h"
#include "script/script_state.h"
#include "script/script_step_table.h"

#if defined(__GNUC__) && !defined(VORLAN_SCRIPT_SWITCH_DISPATCH)
#define VORLAN_SCRIPT_THREADED 1
#endif

namespace vorlan {

namespace {

float Component(const ScriptValue& v, int32_t c) { return v.FloatAt(c); }

void SetComponent(ScriptValue& v, int32_t c, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  (c == 1 ? v.w1 : c == 2 ? v.w2 : v.w3) = bits;
}

// A BREAK's two operand words at p as one (ScriptState::pendingLine).
inline uint32_t LinePair(const int16_t* p) {
  uint32_t pair;
  std::memcpy(&pair, p, sizeof pair);
  return pair;
}

// The cell of item i of an array, or null when the general path must decide.
// An array with no block reads the space's first page: a count of 0.
inline ScriptValue* ArrayItem(const ScriptValue& container, uint32_t i) {
  if (container.type != SV_ARRAY) return nullptr;
  auto* array = static_cast<ScriptArrayBlock*>(ScriptAddress(container.w1));
  return i < static_cast<uint32_t>(array->count) ? &array->items[i] : nullptr;
}
inline ScriptValue* FastItem(const ScriptValue& container, const ScriptValue& at) {
  return at.type == SV_LONG ? ArrayItem(container, at.w1) : nullptr;
}

// A long result written as its parts: the type (a constant, ready at
// once), word 1 and words 2 and 3 as one, these from high: the cell that the
// single instructions would have copied into cell before storing the long.
// A read of the type or of the value soon after is forwarded from a store
// of its own size, where a read from part of a 16-byte store built from the
// value waits for the value and longer.
inline void StoreLong(ScriptValue& cell, uint32_t value, const ScriptValue& high) {
  uint64_t words;
  std::memcpy(&words, &high.w2, sizeof words);
  cell.type = SV_LONG;
  cell.w1 = value;
  std::memcpy(&cell.w2, &words, sizeof words);
}
inline void StoreLong(ScriptValue& cell, uint32_t value) { StoreLong(cell, value, cell); }
// A test's answer as a whole new cell, {SV_LONG, truth, 0, 0}: where each
// branch stores its own constant, one 16-byte store of a constant.
inline void StoreTruth(ScriptValue& cell, bool truth) {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&cell), _mm_set_epi32(0, 0, truth ? 1 : 0, SV_LONG));
#else
  cell = ScriptValue{SV_LONG, truth ? 1u : 0u, 0, 0};
#endif
}

// A long or float result as its parts, which PutCell writes as three
// stores (see StoreLong).
struct CellParts {
  uint32_t type;
  uint32_t w1;
  uint64_t high;
};
inline void PutCell(ScriptValue& cell, const CellParts& parts) {
  cell.type = static_cast<decltype(cell.type)>(parts.type);
  cell.w1 = parts.w1;
  std::memcpy(&cell.w2, &parts.high, sizeof parts.high);
}
inline uint64_t HighOf(const ScriptValue& cell) {
  uint64_t high;
  std::memcpy(&high, &cell.w2, sizeof high);
  return high;
}
// The long cell with delta added to its word 1; the type and words 2 and 3
// pass unchanged, as SetLong leaves them.
inline CellParts AddToLong(const ScriptValue& cell, uint32_t delta) {
  return CellParts{uint32_t(SV_LONG), cell.w1 + delta, HighOf(cell)};
}
// A cell read as its parts: each read is forwarded from a store of the
// parts or of the whole cell, where a 16-byte read of a cell last written as
// parts waits for the stores to complete.
inline CellParts PartsOf(const ScriptValue& cell) {
  return CellParts{static_cast<uint32_t>(cell.type), cell.w1, HighOf(cell)};
}
// A copy of a cell: a long (a result written as parts, see StoreLong) as its
// parts, anything else whole, as its readers take it.
inline void CopyCell(ScriptValue& to, const ScriptValue& from) {
  if (from.type == SV_LONG)
    PutCell(to, PartsOf(from));
  else
    to = from;
}
// {SV_LONG, value} with words 2 and 3 of high.
inline CellParts LongCell(uint32_t value, const ScriptValue& high) {
  return CellParts{uint32_t(SV_LONG), value, HighOf(high)};
}
// A whole cell held in a register, so that a step storing one result into
// both the top and a slot does not read the first store back for the second
// (that reload waits on store forwarding in the middle of the loop's chain).
#if defined(__SSE2__)
using CellBits = __m128i;
inline CellBits LoadCell(const ScriptValue& cell) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&cell)); }
inline void PutCell(ScriptValue& cell, CellBits bits) { _mm_storeu_si128(reinterpret_cast<__m128i*>(&cell), bits); }
// {SV_FLOAT, value} with words 2 and 3 of high, put together by shuffles in
// the vector registers where the arithmetic left the float: a move to the
// integer registers and back would lengthen the chain of a float loop by
// several cycles per operation. Shuffles pass every bit (NaNs too) unchanged.
inline CellBits FloatCell(float value, const ScriptValue& high) {
  const __m128 type = _mm_castsi128_ps(_mm_cvtsi32_si128(SV_FLOAT));
  const __m128 low = _mm_unpacklo_ps(type, _mm_set_ss(value));  // type, value
  return _mm_castps_si128(_mm_loadh_pi(low, reinterpret_cast<const __m64*>(&high.w2)));
}
#else
using CellBits = ScriptValue;
inline CellBits LoadCell(const ScriptValue& cell) { return cell; }
inline void PutCell(ScriptValue& cell, CellBits bits) { cell = bits; }
inline CellBits FloatCell(float value, const ScriptValue& high) {
  ScriptValue v = high;
  v.SetFloat(value);
  return v;
}
#endif
// The cell of a step's result: a long of left's words 2 and 3 (what the
// single instructions would have left), added in place where the operation
// is a sum or difference.
#define STEP_CELL(kind, left, expression)                                   \
  ((kind) == 0 ? AddToLong((left), b) : (kind) == 1 ? AddToLong((left), 0u - b) \
                                                    : LongCell((expression), (left)))

// The types whose equality the general comparison decides by value.
constexpr uint32_t kNumeric = 1u << SV_FLOAT | 1u << SV_VECTOR | 1u << SV_POINTER;
// == or != (negated) answered into left as the general comparison would,
// where neither side is a float, a vector or a pointer: the same word, of
// the same type or beside a nil or a zero word. False where it must decide.
inline bool PlainEqual(ScriptValue& left, const ScriptValue& right, bool negated) {
  const uint32_t a = static_cast<uint32_t>(left.type);
  const uint32_t b = static_cast<uint32_t>(right.type);
  if (a >= 32 || b >= 32 || ((1u << a | 1u << b) & kNumeric) != 0) return false;
  const bool comparable = a == b || a == SV_NIL || b == SV_NIL || left.w1 == 0 || right.w1 == 0;
  StoreLong(left, (comparable && left.w1 == right.w1) != negated);
  return true;
}
// The same of a cell that is no long against a long, the answer kept in result.
inline bool PlainEqualToLong(ScriptValue& left, const ScriptValue& right, bool negated, bool& result) {
  constexpr uint32_t kNumeric = 1u << SV_FLOAT | 1u << SV_VECTOR | 1u << SV_POINTER;
  const uint32_t a = static_cast<uint32_t>(left.type);
  if (a >= 32 || ((1u << a) & kNumeric) != 0) return false;
  // Of two types, equal words count where one side is nil or a zero word.
  result = (left.w1 == right.w1 && (a == SV_NIL || right.w1 == 0)) != negated;
  // Type and word 1 in one store: the branch after the test reads the top
  // only for its word 1.
  const uint64_t typeAndWord = uint64_t(result) << 32 | uint32_t(SV_LONG);
  std::memcpy(&left, &typeAndWord, sizeof typeAndWord);
  return true;
}
inline bool LongPair(const ScriptValue* sp) { return sp[0].type == SV_LONG && sp[1].type == SV_LONG; }
inline int32_t L(const ScriptValue& v) { return static_cast<int32_t>(v.w1); }
inline bool LongPair2(const ScriptValue& a, const ScriptValue& b) { return a.type == SV_LONG && b.type == SV_LONG; }

// A float result into cell as SetFloat leaves it (type and word 1; words 2
// and 3 of high), as one 16-byte store.
// Words 2 and 3 of a cell, as one.
inline uint64_t HighWords(const ScriptValue& cell) {
  uint64_t high;
  std::memcpy(&high, &cell.w2, sizeof high);
  return high;
}
// A float or long cell written as three plain stores of its parts (type,
// word 1, words 2 and 3 as one) rather than one of 16 bytes: the value read
// back soon after (by the next step, or the next turn of a loop through a
// slot) is forwarded at once from a store of its own size and place, where
// a read from a 16-byte vector store waits several times as long. A 16-byte
// copy of the cell reads such stores back without that wait.
inline void PutFloat(ScriptValue& cell, float value, uint64_t high) {
  cell.type = SV_FLOAT;
  std::memcpy(&cell.w1, &value, sizeof value);
  std::memcpy(&cell.w2, &high, sizeof high);
}
inline void PutLong(ScriptValue& cell, uint32_t value, uint64_t high) {
  cell.type = SV_LONG;
  cell.w1 = value;
  std::memcpy(&cell.w2, &high, sizeof high);
}
inline void StoreFloat(ScriptValue& cell, float value, const ScriptValue& high) {
  PutFloat(cell, value, HighWords(high));
}
inline void StoreFloat(ScriptValue& cell, float value) { StoreFloat(cell, value, cell); }
// The value of a long or a float as the general arithmetic takes it; false
// for any other type.
inline bool NumberAsFloat(const ScriptValue& v, float& f) {
  if (v.type == SV_FLOAT) {
    f = __builtin_bit_cast(float, v.w1);
    return true;
  }
  f = static_cast<float>(static_cast<int32_t>(v.w1));
  return v.type == SV_LONG;
}
// Both operands as floats where at least the left one is a float and the
// right one a number: an ordering then compares them as floats (a long on
// the left truncates a float on the right instead).
inline bool FloatLeftPair(const ScriptValue& left, const ScriptValue& right, float& a, float& b) {
  a = __builtin_bit_cast(float, left.w1);
  return left.type == SV_FLOAT && NumberAsFloat(right, b);
}
// The step table's operations by their offset (ADD, SUB, MUL), on floats.
template <int kIndex>
inline float FloatStep(float a, float b) {
  if constexpr (kIndex == 0) return a + b;
  if constexpr (kIndex == 1) return a - b;
  return a * b;
}
// DIV (kMod 0) or MOD (1) of two longs, or DIV with a float among two
// numbers, as the cell the single instruction leaves (left's words 2 and 3);
// false where the general way must decide: a divisor of 0 (an error) or -1
// (the quotient that wraps), a float remainder, anything not a number.
template <int kMod>
inline bool DivCell(const ScriptValue& left, const ScriptValue& right, CellParts& out) {
  if (left.type == SV_LONG && right.type == SV_LONG) {
    if (right.w1 + 1u <= 1u) return false;
    const int32_t r = kMod ? L(left) % L(right) : L(left) / L(right);
    out = LongCell(static_cast<uint32_t>(r), left);
    return true;
  }
  float a, b;
  if (kMod || !NumberAsFloat(left, a) || !NumberAsFloat(right, b) || b == 0.0f) return false;
  const float q = a / b;
  out = CellParts{uint32_t(SV_FLOAT), __builtin_bit_cast(uint32_t, q), HighOf(left)};
  return true;
}
// The float quotient DivCell answers: two numbers, not both longs, the
// divisor not zero.
inline bool FloatQuotient(const ScriptValue& left, const ScriptValue& right, float& q) {
  float a, b;
  if (LongPair2(left, right) || !NumberAsFloat(left, a) || !NumberAsFloat(right, b) || b == 0.0f) return false;
  q = a / b;
  return true;
}
// The comparisons by their offset from EQ, as the general ordering answers
// them for a float on the left: an unordered pair (a NaN) orders as equal.
template <int kIndex>
inline bool FloatRelation(float a, float b) {
  if constexpr (kIndex == 0) return a == b;
  if constexpr (kIndex == 1) return !(a == b);
  if constexpr (kIndex == 2) return a < b;
  if constexpr (kIndex == 3) return !(a > b);
  if constexpr (kIndex == 4) return a > b;
  return !(a < b);
}

}  // namespace

inline void ScriptInterpreter::PushFrame(const ScriptValue& fn, int32_t n, bool nested) {
  ScriptValue callee = fn;  // fn may be a cell that the pushes below overwrite
  Need(4);
  sp -= 4;
  sp[3] = ScriptValue{SV_LONG, static_cast<uint32_t>(n), 0, 0};
  sp[2] = ScriptValue{SV_POINTER, nested || fp == nullptr ? 0 : ScriptOffset(fp), 0, 0};
  sp[1] = ScriptValue{SV_POINTER, static_cast<uint32_t>(pc), 0, 0};
  sp[0] = ScriptValue{SV_POINTER, function.type == SV_BYTECODE ? function.w1 : 0, 0, kCodeLinkTag};
  fp = sp;
  function = ScriptValue{SV_BYTECODE, callee.w1, 0, 0};
  pc = 0;
}

// The function just entered must open with TSTA and the caller's argument count.
inline void ScriptInterpreter::CheckEntry(const int16_t* code, int32_t words, int32_t n) {
  const int32_t first = words > 0 ? code[0] : 0;
  if (first != OP_TSTA) RaiseScriptError(state->handle, SCRIPT_ERR_PCODE, first);
  const int32_t declared = words > 1 ? code[1] : 0;
  if (n != declared) RaiseScriptArgCountError(state->handle, n, declared);
}

void ScriptInterpreter::EnterFrame(const ScriptValue& fn, int32_t n, bool nested) {
  PushFrame(fn, n, nested);
  int32_t words = 0;
  const int16_t* code = ScriptFunctionCode(function, &words);
  CheckEntry(code, words, n);
}

// The helpers below name the loop's registers (ip, sp, fp, the code): one
// not inlined would keep them in memory for the whole loop.
#define INLINE __attribute__((always_inline))

__attribute__((always_inline)) inline ScriptInterpreter::RunView ScriptInterpreter::TakeCode(bool fusing) {
  const ScriptCodeView* view =
      fusing && function.type == SV_BYTECODE ? steps->Find(function.w1, state->heap.MoveCount()) : nullptr;
  if (view == nullptr) return TakeNewCode(fusing);
  runView = view;
  runCode = view->code;
  runLiterals = static_cast<ScriptArrayBlock*>(const_cast<void*>(view->literals));
  runLiteralCount = view->literalCount;
  return RunView{view->end, view->stepBias, view};
}

__attribute__((noinline)) ScriptInterpreter::RunView ScriptInterpreter::TakeNewCode(bool fusing) {
  runLiterals = nullptr;
  runLiteralCount = 0;
  runCode = nullptr;
  runView = nullptr;
  int32_t codeWords = 0;
  if (function.type == SV_BYTECODE && function.w1) {
    runLiterals = static_cast<ScriptArrayBlock*>(ScriptAddress(function.w1));
    runLiteralCount = runLiterals->count;
    const ScriptValue& text = runLiterals->items[0];
    if (runLiteralCount >= 1 && text.type == SV_STRING && text.w1) {
      auto* block = static_cast<ScriptStringBlock*>(ScriptAddress(text.w1));
      runCode = reinterpret_cast<const int16_t*>(block->text);
      codeWords = block->length / 2;
    }
  }
  if (fusing && runCode != nullptr) {
    const ScriptCodeView* view = steps->Store(function.w1, state->heap.MoveCount(), runCode, codeWords,
                                              runLiterals, runLiteralCount);
    runView = view;
    return RunView{view->end, view->stepBias, view};
  }
  const void* const* none = steps->None(codeWords);
  return RunView{runCode + codeWords, reinterpret_cast<uintptr_t>(none) - (reinterpret_cast<uintptr_t>(runCode) << 2),
                 nullptr};
}

void ScriptInterpreter::Run() {
  // A loop of its own counts as a call: constructors that make objects of
  // their own class nest loops without a jump back.
  if (--stopCountdown < 0) CheckStop();
  ++runsStarted;
  inPlaceKey = 0;
  // Read where an error is raised only: a value less to keep in a register.
  ScriptEngine* const& engine = state->handle;
  const int16_t*& code = runCode;
  code = nullptr;
  const int16_t* end = nullptr;
  const int16_t* ip = nullptr;  // the next code word; pc is written back before anything may look at it
  int32_t& op = runOp;
  op = 0;
  // This loop's dispatch table, set again after anything that may run a nested loop.
  void* const* ownTable = nullptr;
  void* const*& table = runTable;
  int32_t countdown = collectPeriod;
#ifdef VORLAN_SCRIPT_THREADED
  // The top's float while a chain of float steps keeps it in a register (see
  // floatChain), and the words 2 and 3 its cell will have.
  float chain = 0.0f;
  uint64_t chainHigh = 0;
#endif
  // The top cell lives in a register. The member is written at every dispatch,
  // so errors, handlers, calls and the collector find it as the old loop left
  // it (no instruction moves sp before its last check), and read back after
  // anything that may change it.
  ScriptValue* sp = this->sp;
  // The frame pointer changes only by RET here and by the calls that read it
  // back; the stack's end never changes while a loop runs.
  ScriptValue* fp = this->fp;
  // Both ends of the stack in locals, which the compiler may keep in
  // registers: members are read again after every store of a cell.
  ScriptValue* const stackTop = this->stackTop;
  ScriptValue* const stackLimit = this->stackLimit;
  ScriptArrayBlock*& literals = runLiterals;
  int32_t& literalCount = runLiteralCount;
  // A statement's line: its BREAK's two operand words at p, kept as they are
  // (see ScriptState::pendingLine).
#define SET_LINE(p) (state->pendingLine = LinePair(p))
  // The loop's label for the step of the code word at p (its kind's, or the
  // one that goes through the opcode table) is at stepBias + p * 4 (code
  // words are aligned): a step goes on into the next with one indirect jump.
  [[maybe_unused]] uintptr_t stepBias = 0;
#define STEP_AT(p) (*reinterpret_cast<void* const*>(stepBias + (reinterpret_cast<uintptr_t>(p) << 2)))
  // The kind itself, read where a step needs its number.
#define KIND(p) (*reinterpret_cast<const uint8_t*>(runView->kindBias + (reinterpret_cast<uintptr_t>(p) >> 1)))
#ifdef VORLAN_SCRIPT_THREADED
  // Not while the test hook steps each instruction.
  const bool fusing = collectPeriod <= 0;
#else
  const bool fusing = false;
#endif
  // Views kept beside the member cache are entered without the step table's
  // lookup: none while the test hook steps each instruction.
  if (!fusing) {
    for (const ScriptCodeView*& v : memberViews) v = nullptr;
    callView = nullptr;
  }
  // Blocks may move whenever native code runs: take the code and literals again,
  // and continue at pc (a pc outside the code fails at the next fetch).
#define RELOAD()                                                      \
  do {                                                                \
    const RunView view_ = TakeCode(fusing);                           \
    end = view_.end;                                                  \
    stepBias = view_.stepBias;                                        \
    ip = uint32_t(pc) < uint32_t(end - code) ? code + pc : end;       \
    table = ownTable;                                                 \
  } while (0)
  auto operand = [&]() INLINE -> int32_t {
    if (ip >= end) RaiseScriptError(engine, SCRIPT_ERR_PCODE, 0);
    return *ip++;
  };
  // Two operands within the code: one test.
  auto operands = [&](int32_t& first, int32_t& second) INLINE {
    if (end - ip >= 2) {
      first = ip[0];
      second = ip[1];
      ip += 2;
    } else {
      // A cut pair: the first fetch or the second fails, as operand() would
      // (not called here: a helper captured by another keeps ip in memory).
      RaiseScriptError(engine, SCRIPT_ERR_PCODE, 0);
    }
  };
  auto jumpTo = [&](const int16_t* at, int32_t offset) INLINE {
    const int64_t target = (at - code) + int64_t(offset);
    ip = uint64_t(target) < uint64_t(end - code) ? code + target : end;
  };
  // Compared as addresses: a 16-bit k from a frame inside the reserved space
  // stays inside it.
  auto slot = [&](int32_t k) INLINE -> ScriptValue& {
    ScriptValue* cell = fp + k;
    if (cell < sp || cell >= stackTop) RaiseScriptError(engine, SCRIPT_ERR_STACK);
    return *cell;
  };
  auto literal = [&](int32_t op, int32_t k) INLINE -> ScriptValue& {
    if (k < 1 || k >= literalCount) RaiseScriptError(engine, SCRIPT_ERR_PCODE, op);
    return literals->items[k];
  };
  auto global = [&](int32_t op, int32_t k) INLINE -> ScriptValue& {
    ScriptValue& lit = literal(op, k);
    if (lit.type != SV_ENTRY || lit.w1 == 0) RaiseScriptError(engine, SCRIPT_ERR_PCODE, op);
    return static_cast<ScriptEntry*>(ScriptAddress(lit.w1))->value;
  };
  // A count below 1 reads as one beyond any stack (the space is 4 GiB), so
  // one compare checks both ends.
  auto self = [&](ScriptValue* frame) INLINE -> ScriptValue& {
    ScriptValue* cell = frame + 4 + uint64_t(frame[3].w1 - 1);
    if (cell >= stackTop) RaiseScriptError(engine, SCRIPT_ERR_NO_MEMBER);
    return *cell;
  };
  auto member = [&](const ScriptValue& object, int32_t k) INLINE -> ScriptValue& {
    if (object.type != SV_OBJECT) RaiseScriptTypeError(engine, object.type, SV_OBJECT);
    // Beyond the object's own count (a negative k too): not a member. An
    // object with no block reads the space's first page: a count of 0.
    auto* block = static_cast<ScriptObjectBlock*>(ScriptAddress(object.w1));
    if (static_cast<uint32_t>(k) >= block->classValue.w2)
      RaiseScriptError(engine, SCRIPT_ERR_NO_MEMBER);
    return block->members[k];
  };
  // GetObjectClass and GetClass of the running method's object, read only
  // where the member cache misses.
  auto classOf = [](const ScriptValue* object) -> const ScriptClass* {
    if (object == nullptr || object->type != SV_OBJECT || object->w1 == 0) return nullptr;
    const ScriptValue& cls = static_cast<ScriptObjectBlock*>(ScriptAddress(object->w1))->classValue;
    return cls.type == SV_CLASS && cls.w1 != 0 ? static_cast<ScriptClass*>(ScriptAddress(cls.w1)) : nullptr;
  };
  // Public members and methods found by name (see memberCache). Others are
  // looked up every time: access depends on the caller, whose object comes
  // in (null outside a method).
  // cached: where not null, the cache slot of the answer (whose view hint
  // names its function, so an answer not kept there may use it too).
  auto find = [&](const ScriptValue& object, int32_t id, bool methods, const ScriptValue* caller,
                  int32_t* cached = nullptr) INLINE -> ScriptEntry* {
    uint32_t cls = 0;
    // An object's class cell always holds a class (the heap makes it so);
    // no block: the space's first page, no class.
    if (object.type == SV_OBJECT) cls = static_cast<ScriptObjectBlock*>(ScriptAddress(object.w1))->classValue.w1;
    if (state->heap.lookupEpoch != memberCacheEpoch) {
      for (CachedMember& c : memberCache) c = CachedMember{};
      for (const ScriptCodeView*& v : memberViews) v = nullptr;
      memberCacheEpoch = state->heap.lookupEpoch;
    }
    const int32_t key = id * 2 + methods;
    const uint32_t at = (uint32_t(key) ^ (cls >> 5)) & ((1u << kMemberCacheBits) - 1);
    CachedMember& c = memberCache[at];
    if (cached != nullptr) *cached = int32_t(at);
    if (cls != 0 && c.cls == cls && c.key == key) return c.entry;
    ScriptEntry* e = FindScriptMember(engine, object, id, methods, classOf(caller));
    if (cls != 0 && (e->kind == SE_METHOD_PUBLIC || e->kind == SE_MEMBER_PUBLIC)) {
      c = CachedMember{cls, key, e};
      memberViews[at] = nullptr;
    }
    return e;
  };
  // frame: the running method's, or null from outside a method.
  // remember: where not null, the instruction's own slot, which keeps a
  // public member's index for the object's class.
  auto named = [&](const ScriptValue& object, int32_t id, ScriptValue* frame,
                   ScriptMemberSlot* remember = nullptr) INLINE -> ScriptValue& {
    const ScriptEntry* e = find(object, id, false, frame ? &self(frame) : nullptr);
    const ScriptValue& index = e->value;
    const int32_t k = index.type == SV_LONG ? L(index) : index.GetLong();
    if (remember != nullptr && e->kind == SE_MEMBER_PUBLIC && index.type == SV_LONG)
      *remember = ScriptMemberSlot{static_cast<ScriptObjectBlock*>(ScriptAddress(object.w1))->classValue.w1, k,
                                   state->heap.lookupEpoch};
    // find answered, so the object is one: not, and it raised as member() would.
    auto* block = static_cast<ScriptObjectBlock*>(ScriptAddress(object.w1));
    if (static_cast<uint32_t>(k) >= block->classValue.w2) RaiseScriptError(engine, SCRIPT_ERR_NO_MEMBER);
    return block->members[k];
  };
  auto vector = [&](ScriptValue& v) -> ScriptValue& {
    if (v.type != SV_VECTOR) RaiseScriptTypeError(engine, v.type, SV_VECTOR);
    return v;
  };
  auto component = [&](int32_t c, int32_t first) {
    if (c < 1 || c > 3) RaiseScriptError(engine, SCRIPT_ERR_PCODE, first);
    return c;
  };
  auto index = [&](const ScriptValue& container, const ScriptValue& at) -> int32_t {
    if (at.type != SV_LONG) RaiseScriptTypeError(engine, at.type, SV_LONG);
    int32_t i = static_cast<int32_t>(at.w1);
    if (container.type != SV_ARRAY && container.type != SV_BYTES && container.type != SV_STRING)
      RaiseScriptTypeError(engine, container.type, SV_ARRAY);
    if (i < 0 || i >= container.GetLength()) RaiseScriptError(engine, SCRIPT_ERR_RANGE, i);
    return i;
  };
  auto vectorItem = [&](ScriptValue& container, const ScriptValue& at) INLINE -> ScriptValue& {
    int32_t i = index(container, at);
    if (container.type != SV_ARRAY) RaiseScriptTypeError(engine, container.type, SV_ARRAY);
    return vector(*container.GetItem(i));
  };
  // A call of callee with n arguments, method or not (for the error).
#define CALL_VALUE(n, callee, method)                                                     \
  do {                                                                                    \
    pc = static_cast<int32_t>(ip - code);                                                 \
    this->sp = sp;                                                                        \
    const bool entered = (callee).type == SV_BYTECODE;                                    \
    bool kept = false; /* a handler that ran no loop and moved no block */                \
    if (entered) {                                                                        \
      PushFrame(callee, n, false);                                                        \
    } else if (ScriptHandler handler = (callee).type == SV_CODE ? ScriptHandlerAt((callee).w1) : nullptr) { \
      const uint64_t runs_ = runsStarted;                                                 \
      const uint64_t moves_ = state->heap.MoveCount();                                    \
      handler(engine, &this->sp, n);                                                      \
      inPlaceKey = 0;                                                                     \
      kept = runs_ == runsStarted && moves_ == state->heap.MoveCount();                   \
    } else if (method) {                                                                  \
      RaiseScriptError(engine, SCRIPT_ERR_NOT_METHOD, GetScriptTypeName((callee).type));  \
    } else {                                                                              \
      RaiseScriptError(engine, SCRIPT_ERR_NOT_FUNCTION, GetScriptTypeName((callee).type)); \
    }                                                                                     \
    sp = this->sp;                                                                        \
    fp = this->fp;                                                                        \
    if (entered) {                                                                        \
      ENTER(n);                                                                           \
      STOP_CHECK();                                                                       \
    } else if (!kept) {                                                                   \
      RELOAD();                                                                           \
    }                                                                                     \
  } while (0)
// The callee's code, just taken, is checked once for its entry. Its TSTA and
// the BREAK after it run here when the step table knows them (they raise
// nothing but TSTA's stack check, at the same moment).
#define ENTER(n)                                                                        \
  do {                                                                                  \
    const RunView view_ = TakeCode(fusing);                                             \
    end = view_.end;                                                                    \
    stepBias = view_.stepBias;                                                          \
    ip = code < end ? code : end;                                                       \
    table = ownTable;                                                                   \
    const ScriptCodeView* entry_ = view_.view;                                          \
    if (entry_ == nullptr || entry_->entryArgs != (n)) {                                \
      CheckEntry(code, static_cast<int32_t>(end - code), n);                            \
      break;                                                                            \
    }                                                                                   \
    this->sp = sp;                                                                      \
    need(entry_->entryLocals);                                                          \
    for (int32_t i_ = 0; i_ < entry_->entryLocals; ++i_) *--sp = ScriptValue{};         \
    ip = code + 3;                                                                      \
    const int32_t f_ = entry_->breakFile;                                               \
    if (f_ < 0 || f_ >= kScriptSourceSlots) break;                                      \
    this->sp = sp;                                                                      \
    state->pendingLine = entry_->breakWord;                                             \
    ip = code + 6;                                                                      \
  } while (0)
  // A view of the step table becomes the loop's code. (The literals and their
  // count sit side by side in both, with room after the count.)
  static_assert(offsetof(ScriptCodeView, literalCount) == offsetof(ScriptCodeView, literals) + 8 &&
                offsetof(ScriptCodeView, kindBias) == offsetof(ScriptCodeView, literals) + 16);
  // (The interpreter's members are laid out in order; it is no standard-layout type.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  static_assert(offsetof(ScriptInterpreter, runLiteralCount) == offsetof(ScriptInterpreter, runLiterals) + 8 &&
                offsetof(ScriptInterpreter, runOp) == offsetof(ScriptInterpreter, runLiterals) + 16);
#pragma GCC diagnostic pop
#define TAKE_VIEW(view)                                                           \
  do {                                                                            \
    runView = (view);                                                             \
    runCode = (view)->code;                                                       \
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&runLiterals),                    \
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(&(view)->literals))); \
    end = (view)->end;                                                            \
    stepBias = (view)->stepBias;                                                  \
  } while (0)
  // A call of a byte-code function that the step table knows, with the
  // caller's argument count and room for its link cells and locals: nothing
  // on the way can fail, so the frame, its TSTA and the BREAK after it are
  // written straight from the loop's registers. Anything else takes CALL_VALUE.
#ifdef VORLAN_SCRIPT_THREADED
#define FAST_CALL(n, callee)                                                              \
  do {                                                                                    \
    if ((callee).type != SV_BYTECODE) break;                                              \
    const uint32_t callee_ = (callee).w1;                                                 \
    if (callee_ == function.w1) { /* a recursion keeps its code and view */               \
      const ScriptCodeView* view_ = runView;                                              \
      ENTER_VIEW(n, callee_, view_, true);                                                \
      break;                                                                              \
    }                                                                                     \
    /* The function called last from a loop that fuses (a small function called    \
       in a loop, at every level of a sift): its view without the hash. */          \
    const ScriptCodeView* view_ = callView;                                               \
    if (view_ == nullptr || view_->function != callee_ ||                                 \
        view_->collections != state->heap.MoveCount()) {                                  \
      view_ = fusing ? steps->Find(callee_, state->heap.MoveCount()) : nullptr;           \
      callView = view_;                                                                   \
    }                                                                                     \
    ENTER_VIEW(n, callee_, view_, false);                                                 \
  } while (0)
  // A method found through the member cache slot at, whose view the slot
  // keeps beside it: the view is the callee's while the step table did not
  // give its place to another function (the cache is emptied when blocks
  // move). Only a loop that fuses keeps views there.
#define FAST_METHOD_CALL(n, callee, at)                                                   \
  do {                                                                                    \
    if ((callee).type != SV_BYTECODE) break;                                              \
    const uint32_t callee_ = (callee).w1;                                                 \
    const ScriptCodeView* view_ = memberViews[at];                                        \
    if (view_ == nullptr || view_->function != callee_) {                                 \
      if (!fusing) break;                                                                 \
      view_ = callee_ == function.w1 ? runView : steps->Find(callee_, state->heap.MoveCount()); \
      memberViews[at] = view_;                                                            \
    }                                                                                     \
    ENTER_VIEW(n, callee_, view_, false);                                                 \
  } while (0)
// The link cells of a frame entered from this loop: only the words that are
// read (a pointer's word 3 tells the collector whether it is a code link).
// Words 2 and 3 of the pc's cell keep the caller's view, which its return
// takes while the step table still holds it for this collection.
#define WRITE_LINKS(n, caller)                                                            \
  do {                                                                                    \
    sp[3].type = SV_LONG;                                                                 \
    sp[3].w1 = static_cast<uint32_t>(n);                                                  \
    sp[2].type = SV_POINTER;                                                              \
    sp[2].w1 = ScriptOffset(fp);                                                          \
    sp[2].w3 = 0;                                                                         \
    sp[1].type = SV_POINTER;                                                              \
    sp[1].w1 = static_cast<uint32_t>(ip - code);                                          \
    const ScriptCodeView* caller_ = runView;                                              \
    std::memcpy(&sp[1].w2, &caller_, sizeof caller_);                                     \
    sp[0].type = SV_POINTER;                                                              \
    sp[0].w1 = (caller);                                                                  \
    sp[0].w3 = kCodeLinkTag;                                                              \
  } while (0)
// The frame, its TSTA and the BREAK after it. same: the callee is the
// running function (its code and view stay).
#define ENTER_VIEW(n, callee_, view_, same)                                               \
  do {                                                                                    \
    if (view_ == nullptr || view_->entryArgs != (n) ||                                     \
        reinterpret_cast<uintptr_t>(sp) < reinterpret_cast<uintptr_t>(stackLimit) + view_->entryBytes) \
      break;                                                                              \
    sp -= 4;                                                                              \
    WRITE_LINKS(n, (same) ? callee_ : function.w1);                                       \
    fp = sp;                                                                              \
    this->fp = fp;                                                                        \
    CLEAR_LOCALS(view_->entryLocals);                                               \
    if (!(same) && view_ != runView) {                                                    \
      function.w1 = callee_; /* a view runs: function is byte code already */             \
      TAKE_VIEW(view_);                                                                   \
    }                                                                                     \
    ip = code + 3;                                                                        \
    const int32_t f_ = view_->breakFile;                                                  \
    if (__builtin_expect(uint32_t(f_) < uint32_t(kScriptSourceSlots), 1)) {               \
      state->pendingLine = view_->breakWord;                                              \
      ip = code + 6;                                                                      \
    }                                                                                     \
    this->sp = sp;                                                                        \
    STOP_CHECK();                                                                         \
    ++ip;                                                                                 \
    goto* view_->entryStep;                                                               \
  } while (0)
  // The locals of a frame entered by a view, which left room for four below
  // the links: up to four cleared at once.
#define CLEAR_LOCALS(count)                                        \
  do {                                                                   \
    const int32_t count_ = (count);                                      \
    if (count_ == 1) {                                                   \
      *--sp = ScriptValue{};                                             \
    } else if (count_ <= 4) {                                            \
      sp[-1] = ScriptValue{};                                            \
      sp[-2] = ScriptValue{};                                            \
      sp[-3] = ScriptValue{};                                            \
      sp[-4] = ScriptValue{};                                            \
      sp -= count_;                                                      \
    } else {                                                             \
      for (int32_t i_ = count_; i_ > 0; --i_) *--sp = ScriptValue{};     \
    }                                                                    \
  } while (0)
#else
#define FAST_CALL(n, callee)
#define FAST_METHOD_CALL(n, callee, at)
#endif
  auto need = [&](int32_t cells) INLINE {
    if (cells < 0 || sp < stackLimit + cells) RaiseScriptError(engine, SCRIPT_ERR_STACK);
  };
  // The frame's link cells are never popped.
  auto pop = [&](int32_t cells) INLINE {
    if (sp + cells > fp) RaiseScriptError(engine, SCRIPT_ERR_STACK);
    sp += cells;
  };
  // The long operand of SREF or LREF b (at[0], at[1]) after a PNIL, or null
  // where the PNIL has no room or the single instructions would check more.
  // The step table made sure that a literal is a long of the function.
  [[maybe_unused]] auto stepOperand = [&](const int16_t* at) INLINE -> const ScriptValue* {
    if (sp <= stackLimit) return nullptr;
    if (at[0] != OP_SREF) {  // a long or a float, the step table saw
      const ScriptValue* literal = &literals->items[at[1]];
      return literal->type == SV_LONG ? literal : nullptr;
    }
    const ScriptValue* cell = fp + at[1];
    if (cell < sp || cell >= stackTop) return nullptr;
    return cell->type == SV_LONG ? cell : nullptr;
  };
  // The cell SREF or LREF b (at[0], at[1]) loads, a slot only at or above
  // top; null where the single instructions must decide.
  [[maybe_unused]] auto loadOperand = [&](const int16_t* at, const ScriptValue* top) INLINE -> const ScriptValue* {
    if (at[0] != OP_SREF) return &literals->items[at[1]];
    const ScriptValue* cell = fp + at[1];
    return cell < top || cell >= stackTop ? nullptr : cell;
  };
  // Member k of the running method's object where MREF k would find it, or
  // null where it would fail.
  [[maybe_unused]] auto memberCell = [&](int32_t k) INLINE -> ScriptValue* {
    // A negative count reads as beyond the stack; with a count of 0 the cell
    // read is the count's own, an object only with no block (a count of 0).
    const ScriptValue& object = fp[3 + uint64_t(fp[3].w1)];
    if (&object >= stackTop || object.type != SV_OBJECT) return nullptr;
    auto* block = static_cast<ScriptObjectBlock*>(ScriptAddress(object.w1));
    // A negative k reads as beyond any count (an object's members fit the space).
    if (static_cast<uint32_t>(k) >= block->classValue.w2) return nullptr;
    return &block->members[k];
  };
  // The forced collection of the test hook, before the instruction just fetched.
#define STEP_COLLECT()                              \
  do {                                              \
    if (--countdown > 0) break;                     \
    countdown = collectPeriod;                      \
    pc = static_cast<int32_t>(ip - 1 - code);       \
    state->heap.Collect();                          \
    sp = this->sp;                                  \
    fp = this->fp;                                  \
    RELOAD();                                       \
    ++ip;                                           \
  } while (0)
  // Every branch and call counts down to the next check for a stop (CheckStop):
  // every loop's turn passes one. One decrement, the rest out of line; telling
  // jumps back from the others would cost more than it saves.
#ifdef VORLAN_SCRIPT_THREADED
#define STOP_CHECK()                                            \
  do {                                                          \
    if (__builtin_expect(--stopCountdown < 0, 0)) goto stopCheck; \
  } while (0)
#else
#define STOP_CHECK()                              \
  do {                                            \
    if (--stopCountdown >= 0) break;              \
    pc = static_cast<int32_t>(ip - code);         \
    this->sp = sp;                                \
    CheckStop();                                  \
    sp = this->sp;                                \
    fp = this->fp;                                \
    RELOAD();                                     \
  } while (0)
#endif

#ifdef VORLAN_SCRIPT_THREADED
#define TARGET(opcode) L_##opcode
#define DISPATCH()                                                                                     \
  do {                                                                                                 \
    this->sp = sp;                                                                                     \
    if (ip >= end) goto badPc;                                                                         \
    op = *ip++;                                                                                        \
    goto* table[static_cast<uint32_t>(op) <= static_cast<uint32_t>(kLastOpcode) ? op : 0];             \
  } while (0)
// A pair that nearly always comes together skips the table jump; not while the
// test hook steps every instruction.
#define FUSE(next)                                                      \
  do {                                                                  \
    if (ip < end && *ip == (next) && table == kHandlers) {              \
      this->sp = sp;                                                    \
      op = *ip++;                                                       \
      goto L_##next;                                                    \
    }                                                                   \
  } while (0)
// After a sequence of the step table: the next one, or the next instruction.
// (No op: the sequences and the SREF and PNIL they fall back to raise no
// error that names it, and those set it again before they dispatch.)
#define NEXT()                                 \
  do {                                         \
    this->sp = sp;                             \
    ++ip;                                      \
    goto* STEP_AT(ip - 1);                     \
  } while (0)
// The same from a step that left sp where it found it: the member holds it
// already (every way into a step writes it).
#define NEXT_KEPT()                            \
  do {                                         \
    ++ip;                                      \
    goto* STEP_AT(ip - 1);                     \
  } while (0)
// After a single instruction: straight into the next word's step where it
// has one, else through the opcode table.
#define GO_ON() NEXT()
#define H(opcode) &&L_##opcode
  static void* const kHandlers[kLastOpcode + 1] = {
      &&badOp,     H(OP_BREAK), H(OP_SREF),     H(OP_SSET),     H(OP_REF),      H(OP_SET),      H(OP_LREF),
      H(OP_MREF),  H(OP_MSET),  H(OP_DREF),     H(OP_DSET),     H(OP_AREF),     H(OP_ASET),     H(OP_VSREF),
      H(OP_VSSET), H(OP_VSET),  H(OP_VREF),     H(OP_VMREF),    H(OP_VMSET),    H(OP_VDREF),    H(OP_VDSET),
      H(OP_VAREF), H(OP_VASET), H(OP_EQ),       H(OP_NE),       H(OP_LT),       H(OP_LE),       H(OP_GT),
      H(OP_GE),    H(OP_BR),    H(OP_BRT),      H(OP_BRF),      H(OP_CALL),     H(OP_CALLM),    H(OP_RET),
      H(OP_NIL),   H(OP_PNIL),  H(OP_NOT),      H(OP_NEG),      H(OP_ADD),      H(OP_SUB),      H(OP_MUL),
      H(OP_DIV),   H(OP_MOD),   H(OP_INC),      H(OP_DEC),      H(OP_BAND),     H(OP_BOR),      H(OP_BXOR),
      H(OP_BNOT),  H(OP_SHL),   H(OP_SHR),      H(OP_TSTA),     H(OP_DUP),      H(OP_DUP2),     H(OP_POP),
      H(OP_SIN),   H(OP_COS),   H(OP_TAN),      H(OP_ASIN),     H(OP_ACOS),     H(OP_ATAN),     H(OP_EXP),
      H(OP_LOG),   H(OP_LOG10), H(OP_SQRT),     H(OP_FLOOR),    H(OP_CEIL),     H(OP_COSH),     H(OP_SINH),
      H(OP_TANH),  H(OP_POW),   H(OP_VLEN),     H(OP_VCROSS),   H(OP_VNORM),    H(OP_INT),      H(OP_FLOAT),
      H(OP_VEKTOR), H(OP_VEKTCN), H(OP_TRY),    H(OP_THROW),    H(OP_CALLM_IN), H(OP_DREF_IN),  H(OP_DSET_IN),
      H(OP_VDREF_IN), H(OP_VDSET_IN),
  };
#undef H
#define S(label) &&label##0, &&label##1, &&label##2, &&label##3, &&label##4, &&label##5
#define LS(label) &&lined_##label##0, &&lined_##label##1, &&lined_##label##2, &&lined_##label##3, \
                  &&lined_##label##4, &&lined_##label##5
  // From kStepLined on: the same sequences after the BREAK that comes first.
  static void* const kSteps[] = {
      &&badOp, &&slotStep, &&pushLoad, S(slotOpSet), S(slotOp), S(pushOp), S(slotTest), S(pushTest), S(stepTest),
      S(memberOpSet), S(pushLoadOp), &&L_OP_CALL, &&slotRet, S(countTest), &&pushCall, &&push2Call,
      S(pushLoadOpAref), S(pushOpAset), &&native2Call, &&native2CallLine1, &&native2CallLine2,
      &&native2CallLine3, &&native2CallLine4, &&native2CallLine5, &&pushGlobal, &&line,
      &&native2Call, &&native2SameLine1, &&native2SameLine2, &&native2SameLine3, &&native2SameLine4,
      &&native2SameLine5, &&refGlobal, &&memberLoad, &&slotLoad, &&slotDivSet0, &&slotDivSet1, &&slotDiv0, &&slotDiv1,
      &&pushDiv0, &&pushDiv1, &&branchFalse, &&branchTrue, &&notBranchFalse,
      &&notBranchTrue, &&jump, &&storeSlot, &&pushMember, &&stackAdd0, &&stackAdd1,
      &&singleMul, &&singleAset, &&singleAref, &&singleDup, &&pushLiteral, &&literalLoad, &&methodCall, &&methodCallIn,
      &&pushMethodCall, &&pushMethodCallIn, &&namedLoad, &&namedLoadIn, &&singleDset, &&singleDsetIn, &&singleDiv,
      &&singleRet,
      &&memberStore, &&pushNil, &&nilLoad, &&stackCompare, &&slotAddLiteral0, &&slotAddLiteral1, &&pushLoadAref,
      &&badOp, &&lined_slotStep, &&lined_pushLoad, LS(slotOpSet), LS(slotOp), &&slotItem, &&pushItem,
      &&slotItemOp0, &&slotItemOp1, &&pushOpAref0, &&pushOpAref1, LS(slotTest),
      S(countSlotTest), LS(stepTest), LS(memberOpSet), LS(pushLoadOp), &&lined_L_OP_CALL, &&lined_slotRet,
      LS(countTest), &&lined_pushCall, &&lined_push2Call, LS(pushLoadOpAref), LS(countSlotTest),
      &&lined_native2Call, &&lined_native2CallLine1, &&lined_native2CallLine2, &&lined_native2CallLine3,
      &&lined_native2CallLine4, &&lined_native2CallLine5, &&lined_pushGlobal, &&itemStore, &&lined_native2Same,
      &&lined_native2SameLine1, &&lined_native2SameLine2, &&lined_native2SameLine3, &&lined_native2SameLine4,
      &&lined_native2SameLine5, &&lined_refGlobal, &&lined_memberLoad, &&lined_slotLoad, &&lined_slotDivSet0, &&lined_slotDivSet1,
      &&lined_slotDiv0, &&lined_slotDiv1, &&deadLine, &&itemStep,
      LS(native2Test), &&lined_pushMember, &&lined_stackAdd0, &&lined_stackAdd1, &&lined_native2Zero0,
      &&lined_native2Zero1, &&lined_native2Zero2, &&lined_native2Zero3, &&lined_pushLiteral,
      &&lined_literalLoad, &&lined_methodCall, &&lined_methodCallIn, &&lined_pushMethodCall,
      &&lined_pushMethodCallIn, &&lined_namedLoad, &&lined_namedLoadIn, &&lined_native2ZeroSpan0,
      &&lined_native2ZeroSpan1, &&lined_native2ZeroSpan2, &&lined_native2ZeroSpan3,
      &&lined_native2ZeroToLine0, &&lined_native2ZeroToLine1, &&lined_native2ZeroToLine2,
      &&lined_native2ZeroToLine3, &&lined_slotAddLiteral0, &&lined_slotAddLiteral1,
      &&lined_pushLoadAref,
      // The variants (ScriptStepVariant), in their order.
      &&slotLoadSet, &&lined_slotLoadSet, &&literalLoadSet, &&lined_literalLoadSet, &&slotItemSet,
      &&pushItemAset, &&stackTest, &&nilRet, &&refCall3, &&lined_refCall3,
  };
  static_assert(STEP_KIND_COUNT == 128 && kStepLined == 128 && std::size(kSteps) == kStepLabelCount,
                "the table above lists every kind twice");
#undef S
#undef LS
  // With the test hook on, every opcode passes through the collection step first.
  static void* const kStepped[2] = {&&badOp, &&stepped};
  ownTable = kHandlers;
  void* steppedTable[kLastOpcode + 1];
  if (collectPeriod > 0) {
    for (int32_t i = 0; i <= kLastOpcode; ++i) steppedTable[i] = kStepped[i != 0];
    ownTable = steppedTable;
  }
  steps->SetLabels(kSteps, &&plainWord);
  RELOAD();
  DISPATCH();
// (The opcode waits in a local: a finalizer run by the collection runs a
// nested loop, which takes the interpreter's runOp for its own.)
stepped : {
  const int32_t fetched = op;
  STEP_COLLECT();
  op = fetched;
  goto* kHandlers[fetched];
}
// The label of a word that starts no step, entered past it: through the
// opcode table.
plainWord : {
  --ip;
  DISPATCH();
}
// A branch or a call that used up the stop countdown: the check, then on
// with the word at ip as the branch or call would have gone on.
stopCheck : {
  pc = static_cast<int32_t>(ip - code);
  this->sp = sp;
  CheckStop();
  sp = this->sp;
  fp = this->fp;
  RELOAD();
  NEXT();
}
  {
#else
#define TARGET(opcode) case opcode
#define DISPATCH() continue
#define FUSE(next)
#define GO_ON() DISPATCH()
  RELOAD();
  for (;;) {
    this->sp = sp;
    if (ip >= end) goto badPc;
    op = *ip++;
    if (collectPeriod > 0) {
      const int32_t fetched = op;
      STEP_COLLECT();
      op = fetched;
    }
    switch (op) {
#endif
    TARGET(OP_BREAK) : {
#ifdef VORLAN_SCRIPT_THREADED
      if (void* const step = STEP_AT(ip - 1); step != &&plainWord) goto* step;
#endif
      int32_t f;
      int32_t line;
      operands(f, line);
      if (f < 0 || f >= kScriptSourceSlots) RaiseScriptError(engine, SCRIPT_ERR_PCODE, op);
      (void)line;
      SET_LINE(ip - 2);
      DISPATCH();
    }
    TARGET(OP_SREF) : {
#ifdef VORLAN_SCRIPT_THREADED
      if (void* const step = STEP_AT(ip - 1); step != &&plainWord) goto* step;
    plainSref:
#endif
      *sp = slot(operand());
      FUSE(OP_PNIL);
      FUSE(OP_RET);
      DISPATCH();
    }
    TARGET(OP_SSET) : {
      slot(operand()) = *sp;
      GO_ON();
    }
    TARGET(OP_REF) : {
#ifdef VORLAN_SCRIPT_THREADED
      if (void* const step = STEP_AT(ip - 1); step != &&plainWord) goto* step;
    plainRef:
#endif
      *sp = global(op, operand());
#ifdef VORLAN_SCRIPT_THREADED
      NEXT();  // a function called with an argument computed in one step
#else
      DISPATCH();
#endif
    }
    TARGET(OP_SET) : {
      global(op, operand()) = *sp;
      DISPATCH();
    }
    TARGET(OP_LREF) : {
#ifdef VORLAN_SCRIPT_THREADED
      if (void* const step = STEP_AT(ip - 1); step != &&plainWord) goto* step;
#endif
      *sp = literal(op, operand());
      DISPATCH();
    }
    TARGET(OP_MREF) : {
#ifdef VORLAN_SCRIPT_THREADED
      if (void* const step = STEP_AT(ip - 1); step != &&plainWord) goto* step;
    plainMref:
#endif
      *sp = member(self(fp), operand());
      FUSE(OP_PNIL);
      FUSE(OP_RET);
      DISPATCH();
    }
    TARGET(OP_MSET) : {
      member(self(fp), operand()) = *sp;
      GO_ON();
    }
    TARGET(OP_DREF) : TARGET(OP_DREF_IN) : {
      // A public member this instruction found for the object's class before
      // (a class's count of members is in every object of it).
      ScriptMemberSlot* remember = nullptr;
      if (const ScriptCodeView* view = runView; view != nullptr && ip < end) {
        remember = MemberSlotAt(view, ip - 1);
        if (remember != nullptr && sp->type == SV_OBJECT) {
          auto* block = static_cast<ScriptObjectBlock*>(ScriptAddress(sp->w1));
          if (remember->cls == block->classValue.w1 && remember->epoch == state->heap.lookupEpoch &&
              uint32_t(remember->index) < block->classValue.w2) {
            *sp = block->members[remember->index];
            ++ip;
            GO_ON();
          }
        }
      }
      // The object is read in place: nothing before the member's copy writes the top.
      *sp = named(*sp, operand(), op == OP_DREF_IN ? fp : nullptr, remember);
      GO_ON();
    }
    TARGET(OP_DSET) : TARGET(OP_DSET_IN) : {
      ScriptMemberSlot* remember = nullptr;
      if (const ScriptCodeView* view = runView; view != nullptr && ip < end) {
        remember = MemberSlotAt(view, ip - 1);
        if (remember != nullptr && sp[1].type == SV_OBJECT && sp + 1 <= fp) {
          auto* block = static_cast<ScriptObjectBlock*>(ScriptAddress(sp[1].w1));
          if (remember->cls == block->classValue.w1 && remember->epoch == state->heap.lookupEpoch &&
              uint32_t(remember->index) < block->classValue.w2) {
            block->members[remember->index] = sp[0];
            sp[1] = sp[0];
            ++sp;
            ++ip;
            GO_ON();
          }
        }
      }
      int32_t id = operand();
      ScriptValue object = sp[1];
      sp[1] = sp[0];
      named(object, id, op == OP_DSET_IN ? fp : nullptr, remember) = sp[0];
      pop(1);
      GO_ON();
    }
    TARGET(OP_AREF) : {
      ScriptValue& container = sp[1];
      if (ScriptValue* item = FastItem(container, sp[0])) {
        container = *item;
      } else {
        int32_t i = index(container, sp[0]);
        if (container.type == SV_ARRAY)
          container = *container.GetItem(i);
        else if (container.type == SV_BYTES)
          container.SetLong(container.GetBytes()[i]);
        else
          container.SetLong(static_cast<int8_t>(container.GetString()[i]));
      }
      pop(1);
      GO_ON();
    }
    TARGET(OP_ASET) : {
      ScriptValue& container = sp[2];
      ScriptValue value = sp[0];
      if (ScriptValue* item = FastItem(container, sp[1])) {
        *item = value;
        container = value;
        pop(2);
        GO_ON();
      }
      int32_t i = index(container, sp[1]);
      if (container.type == SV_ARRAY) {
        *container.GetItem(i) = value;
        container = value;
      } else {
        if (value.type != SV_LONG) RaiseScriptTypeError(engine, value.type, SV_LONG);
        uint8_t byte = static_cast<uint8_t>(value.w1);
        if (container.type == SV_BYTES) {
          container.GetBytes()[i] = byte;
          container.SetLong(byte);
        } else {
          container.GetString()[i] = static_cast<char>(byte);
          container.SetLong(static_cast<int8_t>(byte));
        }
      }
      pop(2);
      GO_ON();
    }
    TARGET(OP_VSREF) : TARGET(OP_VREF) : TARGET(OP_VMREF) : TARGET(OP_VDREF) : TARGET(OP_VDREF_IN) : {
      int32_t k = operand();
      int32_t c = component(operand(), k);
      ScriptValue object = *sp;
      ScriptValue& v = op == OP_VSREF  ? slot(k)
                       : op == OP_VREF ? global(op, k)
                       : op == OP_VMREF ? member(self(fp), k)
                                        : named(object, k, op == OP_VDREF_IN ? fp : nullptr);
      sp->SetFloat(Component(vector(v), c));
      DISPATCH();
    }
    TARGET(OP_VSSET) : TARGET(OP_VSET) : TARGET(OP_VMSET) : {
      int32_t k = operand();
      int32_t c = component(operand(), k);
      ScriptValue& v = op == OP_VSSET ? slot(k) : op == OP_VSET ? global(op, k) : member(self(fp), k);
      SetComponent(vector(v), c, ScriptToFloat(engine, *sp));
      DISPATCH();
    }
    TARGET(OP_VDSET) : TARGET(OP_VDSET_IN) : {
      int32_t id = operand();
      int32_t c = component(operand(), id);
      float f = ScriptToFloat(engine, sp[0]);
      SetComponent(vector(named(sp[1], id, op == OP_VDSET_IN ? fp : nullptr)), c, f);
      pop(1);
      sp->SetFloat(f);
      DISPATCH();
    }
    TARGET(OP_VAREF) : {
      int32_t c = component(operand(), 0);
      float f = Component(vectorItem(sp[1], sp[0]), c);
      pop(1);
      sp->SetFloat(f);
      DISPATCH();
    }
    TARGET(OP_VASET) : {
      int32_t c = component(operand(), 0);
      float f = ScriptToFloat(engine, sp[0]);
      SetComponent(vectorItem(sp[2], sp[1]), c, f);
      pop(2);
      sp->SetFloat(f);
      DISPATCH();
    }
#define COMPARE(opcode, relation, index)                    \
  TARGET(opcode) : {                                        \
    float a_, b_;                                           \
    if (LongPair(sp))                                       \
      StoreLong(sp[1], L(sp[1]) relation L(sp[0]));            \
    else if (FloatLeftPair(sp[1], sp[0], a_, b_))           \
      StoreLong(sp[1], FloatRelation<index>(a_, b_));       \
    else if (opcode > OP_NE || !PlainEqual(sp[1], sp[0], opcode == OP_NE)) \
      ScriptCompare(engine, opcode, sp[1], sp[0]);          \
    pop(1);                                                 \
    GO_ON();                                                \
  }
    COMPARE(OP_EQ, ==, 0)
    COMPARE(OP_NE, !=, 1)
    COMPARE(OP_LT, <, 2)
    COMPARE(OP_LE, <=, 3)
    COMPARE(OP_GT, >, 4)
    COMPARE(OP_GE, >=, 5)
#undef COMPARE
    TARGET(OP_BR) : {
      const int16_t* at = ip;
      jumpTo(at, operand());
      STOP_CHECK();
      GO_ON();
    }
    TARGET(OP_BRT) : TARGET(OP_BRF) : {
      const int16_t* at = ip;
      int32_t offset = operand();
      bool zero = sp->type == SV_LONG ? sp->w1 == 0 : sp->IsZero() != 0;
      if (zero == (op == OP_BRF)) {
        jumpTo(at, offset);
        STOP_CHECK();
      }
      GO_ON();
    }
    TARGET(OP_CALL) : {
      int32_t n;
      n = operand();
      if (n < 0 || sp + n >= stackTop) RaiseScriptError(engine, SCRIPT_ERR_STACK);
#ifdef VORLAN_SCRIPT_THREADED
      if (false) {
      checkedCall:  // from a step that pushed the callee and the arguments below it,
                    // whose count the step table read within the code
        n = *ip++;
      }
#endif
      FAST_CALL(n, sp[n]);
      CALL_VALUE(n, sp[n], false);
      // A function opens with TSTA; a native handler's caller goes on with its
      // line, straight into the step of that BREAK where it has one.
      FUSE(OP_TSTA);
      GO_ON();
    }
    TARGET(OP_CALLM) : TARGET(OP_CALLM_IN) : {
      // A cut pair fails as the first fetch would.
      if (end - ip < 2) RaiseScriptError(engine, SCRIPT_ERR_PCODE, 0);
      ip += 2;
#ifdef VORLAN_SCRIPT_THREADED
    methodCallOperands:  // from a step, whose operands the step table saw within the code
#endif
      const int32_t n = ip[-2];
      const int32_t id = ip[-1];
      if (n < 1 || sp + n >= stackTop) RaiseScriptError(engine, SCRIPT_ERR_STACK);
      ScriptValue& object = sp[n];
      if (object.type != SV_OBJECT) RaiseScriptTypeError(engine, object.type, SV_OBJECT);
      sp[n - 1] = object;  // the cell the compiler left for `this`
      int32_t cached;
      ScriptValue target = find(object, id, true, op == OP_CALLM_IN ? &self(fp) : nullptr, &cached)->value;
      FAST_METHOD_CALL(n, target, cached);
      CALL_VALUE(n, target, true);
      FUSE(OP_TSTA);
      GO_ON();
    }
    TARGET(OP_RET) : {
#ifdef VORLAN_SCRIPT_THREADED
      // Back into a caller the step table knows: its view in one lookup, and
      // only the cells and members that the general path would change.
      {
        ScriptValue* frame = fp;
        // The view a call from this loop left in the frame while the step
        // table holds it for this collection (such a frame is never a nested
        // loop's first), else one lookup.
        const ScriptCodeView* view = runView;  // a recursion keeps its code and view
        if (frame[0].w1 != function.w1) {
          std::memcpy(&view, &frame[1].w2, sizeof view);
          if (view == nullptr || view->function != frame[0].w1 ||
              view->collections != state->heap.MoveCount() || frame[0].type != SV_POINTER)
            view = frame[2].w1 == 0 || frame[0].type != SV_POINTER ? nullptr
                   : fusing ? steps->Find(frame[0].w1, state->heap.MoveCount())
                            : nullptr;
        } else if (frame[2].w1 == 0 || frame[0].type != SV_POINTER) {
          view = nullptr;
        }
        const uint32_t at = frame[1].w1;
        if (view != nullptr && at < view->words) {
          // The same function (a recursion) keeps its code and view.
          if (view != runView) {
            // A view runs, so function holds byte code already: only its offset changes.
            function.w1 = frame[0].w1;
            TAKE_VIEW(view);
          }
          fp = static_cast<ScriptValue*>(ScriptAddress(frame[2].w1));
          const CellParts result = PartsOf(*sp);
          sp = frame + static_cast<int32_t>(frame[3].w1) + 4;
          PutCell(*sp, result);
          this->fp = fp;
          ip = code + at;
          // The caller's BREAK after the call has a kind of its own (with the sequence after it).
          NEXT();
        }
      }
#endif
      ScriptValue result = *sp;
      ScriptValue* frame = fp;
      int32_t n = static_cast<int32_t>(frame[3].w1);
      uint32_t savedFp = frame[2].w1;
      function = frame[0].type == SV_POINTER ? ScriptValue{SV_BYTECODE, frame[0].w1, 0, 0} : ScriptValue{};
      pc = static_cast<int32_t>(frame[1].w1);
      sp = frame + n + 4;
      *sp = result;
      fp = savedFp ? static_cast<ScriptValue*>(ScriptAddress(savedFp)) : nullptr;
      this->sp = sp;
      this->fp = fp;
      if (fp == nullptr) {
        state->TakePendingLine();
        return;
      }
      RELOAD();
      // The caller's next line after the call.
      FUSE(OP_BREAK);
      DISPATCH();
    }
    TARGET(OP_NIL) : {
      *sp = ScriptValue{};
      DISPATCH();
    }
    TARGET(OP_PNIL) : {
#ifdef VORLAN_SCRIPT_THREADED
      if (void* const step = STEP_AT(ip - 1); step != &&plainWord) goto* step;
    plainPnil:
#endif
      need(1);
      *--sp = ScriptValue{};
      FUSE(OP_SREF);
      FUSE(OP_LREF);
      DISPATCH();
    }
    TARGET(OP_INC) : {
      if (sp->type == SV_LONG)
        StoreLong(*sp, sp->w1 + 1);
      else
        ScriptUnary(engine, op, *sp);
      FUSE(OP_SSET);
      GO_ON();
    }
    TARGET(OP_DEC) : {
      if (sp->type == SV_LONG)
        StoreLong(*sp, sp->w1 - 1);
      else
        ScriptUnary(engine, op, *sp);
      FUSE(OP_SSET);
      GO_ON();
    }
    TARGET(OP_NOT) : {
#ifdef VORLAN_SCRIPT_THREADED
    plainNot:
#endif
      // A flag kept as a long, flipped inline.
      if (sp->type == SV_LONG)
        StoreLong(*sp, sp->w1 == 0);
      else
        ScriptUnary(engine, op, *sp);
      FUSE(OP_BRF);
      FUSE(OP_BRT);
      GO_ON();
    }
// A float answer of a single instruction for the top (FLOAT_RESULT) or for
// the cell below it, popping the top where the frame allows (the pop's
// check fails in the instruction itself otherwise): the steps after it go
// on with it in a register (see floatChain).
#ifdef VORLAN_SCRIPT_THREADED
#define FLOAT_RESULT(value)                 \
  do {                                      \
    chain = (value);                        \
    chainHigh = HighWords(*sp);              \
    goto floatChain;                        \
  } while (0)
#define FLOAT_RESULT_POP(value)             \
  do {                                      \
    const float value_ = (value);           \
    if (sp + 1 > fp) {                      \
      StoreFloat(sp[1], value_);            \
      break;                                \
    }                                       \
    chain = value_;                         \
    chainHigh = HighWords(sp[1]);            \
    ++sp;                                   \
    goto floatChain;                        \
  } while (0)
#else
#define FLOAT_RESULT(value) StoreFloat(*sp, (value))
#define FLOAT_RESULT_POP(value) StoreFloat(sp[1], (value))
#endif
    TARGET(OP_NEG) : {
      if (sp->type == SV_FLOAT)
        FLOAT_RESULT(-__builtin_bit_cast(float, sp->w1));
      else if (sp->type == SV_LONG)
        StoreLong(*sp, 0u - sp->w1);
      else
        ScriptUnary(engine, op, *sp);
      GO_ON();
    }
    TARGET(OP_SQRT) : {
      float f;
      if (NumberAsFloat(*sp, f))
        FLOAT_RESULT(std::sqrt(f));
      else
        ScriptUnary(engine, op, *sp);
      GO_ON();
    }
// The functions of one number answered inline as the general routine
// answers them (the same float functions of the library).
#define FLOAT_FUNCTION(opcode)            \
  TARGET(opcode) : {                      \
    float f;                              \
    if (NumberAsFloat(*sp, f))            \
      FLOAT_RESULT(ScriptFloatFunction(opcode, f)); \
    else                                  \
      ScriptUnary(engine, op, *sp);       \
    GO_ON();                              \
  }
    FLOAT_FUNCTION(OP_SIN)
    FLOAT_FUNCTION(OP_COS)
    FLOAT_FUNCTION(OP_TAN)
    FLOAT_FUNCTION(OP_ATAN)
    FLOAT_FUNCTION(OP_EXP)
    FLOAT_FUNCTION(OP_LOG)
    FLOAT_FUNCTION(OP_LOG10)
    FLOAT_FUNCTION(OP_FLOOR)
    FLOAT_FUNCTION(OP_CEIL)
#undef FLOAT_FUNCTION
    TARGET(OP_BNOT) : TARGET(OP_VLEN) : TARGET(OP_VNORM) : TARGET(OP_INT)
        : TARGET(OP_FLOAT) : TARGET(OP_VEKTOR) : TARGET(OP_ASIN)
        : TARGET(OP_ACOS) : TARGET(OP_COSH) : TARGET(OP_SINH) : TARGET(OP_TANH) : {
      ScriptUnary(engine, op, *sp);
      DISPATCH();
    }
#define LONG_ARITHMETIC(opcode, expression)                 \
  TARGET(opcode) : {                                        \
    if (LongPair(sp))                                       \
      StoreLong(sp[1], expression);                         \
    else                                                    \
      ScriptBinary(engine, opcode, sp[1], sp[0]);           \
    pop(1);                                                 \
    FUSE(OP_RET);                                           \
    GO_ON();                                                \
  }
// The same with two numbers of which one is a float, as floats.
#define NUMBER_ARITHMETIC(opcode, expression, relation)     \
  TARGET(opcode) : {                                        \
    float a_, b_;                                           \
    if (LongPair(sp))                                       \
      StoreLong(sp[1], expression);                         \
    else if (NumberAsFloat(sp[1], a_) && NumberAsFloat(sp[0], b_)) \
      FLOAT_RESULT_POP(a_ relation b_);                     \
    else                                                    \
      ScriptBinary(engine, opcode, sp[1], sp[0]);           \
    pop(1);                                                 \
    FUSE(OP_RET);                                           \
    GO_ON();                                                \
  }
    NUMBER_ARITHMETIC(OP_ADD, sp[1].w1 + sp[0].w1, +)
    NUMBER_ARITHMETIC(OP_SUB, sp[1].w1 - sp[0].w1, -)
    NUMBER_ARITHMETIC(OP_MUL, sp[1].w1 * sp[0].w1, *)
    LONG_ARITHMETIC(OP_BAND, sp[1].w1 & sp[0].w1)
    LONG_ARITHMETIC(OP_BOR, sp[1].w1 | sp[0].w1)
    LONG_ARITHMETIC(OP_BXOR, sp[1].w1 ^ sp[0].w1)
#undef LONG_ARITHMETIC
#undef NUMBER_ARITHMETIC
    TARGET(OP_DIV) : {
      // A divisor of 0 (an error) or -1 (the quotient that wraps) takes the general way.
      float a_, b_;
      if (LongPair(sp) && sp[0].w1 + 1u > 1u)
        StoreLong(sp[1], static_cast<uint32_t>(L(sp[1]) / L(sp[0])));
      else if (!LongPair(sp) && NumberAsFloat(sp[1], a_) && NumberAsFloat(sp[0], b_) && b_ != 0.0f)
        FLOAT_RESULT_POP(a_ / b_);
      else
        ScriptBinary(engine, op, sp[1], sp[0]);
      pop(1);
      GO_ON();
    }
    TARGET(OP_MOD) : {
      if (LongPair(sp) && sp[0].w1 + 1u > 1u)
        StoreLong(sp[1], static_cast<uint32_t>(L(sp[1]) % L(sp[0])));
      else
        ScriptBinary(engine, op, sp[1], sp[0]);
      pop(1);
      GO_ON();
    }
    TARGET(OP_SHL) : TARGET(OP_SHR) : TARGET(OP_POW) : TARGET(OP_VCROSS) : {
      ScriptBinary(engine, op, sp[1], sp[0]);
      pop(1);
      DISPATCH();
    }
    TARGET(OP_TSTA) : {
      int32_t declared;
      int32_t locals;
      operands(declared, locals);
      need(locals);
      for (int32_t i = 0; i < locals; ++i) *--sp = ScriptValue{};
      FUSE(OP_BREAK);
      DISPATCH();
    }
    TARGET(OP_DUP) : {
      need(1);
      --sp;
      sp[0] = sp[1];
      GO_ON();
    }
    TARGET(OP_DUP2) : {
      need(2);
      sp -= 2;
      sp[1] = sp[3];
      sp[0] = sp[2];
      DISPATCH();
    }
    TARGET(OP_POP) : {
      pop(1);
      GO_ON();
    }
    TARGET(OP_VEKTCN) : {
      float x = ScriptToFloat(engine, sp[2]);
      float y = ScriptToFloat(engine, sp[1]);
      float z = ScriptToFloat(engine, sp[0]);
      pop(2);
      sp->SetVector(x, y, z);
      DISPATCH();
    }
    TARGET(OP_TRY) : {
      need(3);
      const int16_t* at = ip;
      operand();
      *sp = ScriptValue{SV_TRYMARK, fp ? ScriptOffset(fp) : 0, 0, 0};
      *--sp = ScriptValue{SV_TRYMARK, static_cast<uint32_t>(at - code), 0, 0};
      *--sp = ScriptValue{SV_TRYMARK, function.w1, 0, kCodeLinkTag};
      *--sp = ScriptValue{};
      DISPATCH();
    }
    TARGET(OP_THROW) : {
      ScriptValue value = *sp;
      if (!Throw(value)) {
        state->thrown = value;
        ScriptJump(kThrownValueCode);
      }
      sp = this->sp;
      fp = this->fp;
      RELOAD();
      DISPATCH();
    }
#ifndef VORLAN_SCRIPT_THREADED
    default:
      goto badOp;
    }
#endif
  }
#ifdef VORLAN_SCRIPT_THREADED
// The sequences of the step table, entered with ip past their first opcode.
// Each checks what the single instructions would check (a slot within the
// frame's live cells, room for a push, long operands) before it changes
// anything, and otherwise runs that first instruction alone.
// An SSET k right after a step that left its result on the top: the cell in
// hand goes to the slot too, without reading the top back (which would wait
// for the store just made), where SSET would store it.
#define STORE_AFTER(cell)                                                          \
  do {                                                                             \
    if (end - ip > 4 && ip[3] == OP_SSET) {                                        \
      ScriptValue* target_ = fp + ip[4];                                           \
      if (target_ >= sp && target_ < stackTop) {                                   \
        PutCell(*target_, cell);                                                   \
        ip += 5;                                                                   \
        NEXT_KEPT();                                                               \
      }                                                                            \
    }                                                                              \
  } while (0)
#define STEP_ARITHMETIC(index, expression)                                              \
  slotOpSet##index : {                                                                  \
    /* The slots' and the push's checks first, shared by both ways: a failed  \
       one runs the single instructions, as the float way would. */            \
    const ScriptValue* left = fp + ip[0];                                               \
    if (left < sp || left >= stackTop || sp <= stackLimit) goto plainSref;             \
    const ScriptValue* right;                                                           \
    if (__builtin_expect(ip[2] == OP_SREF, 1)) {                                        \
      right = fp + ip[3];                                                               \
      /* (the top, which holds left by then, as well) */                                \
      if (right <= sp || right >= stackTop) goto plainSref;                             \
    } else {                                                                            \
      right = &literals->items[ip[3]]; /* a long or a float */                         \
    }                                                                                   \
    if (__builtin_expect(left->type == SV_LONG && right->type == SV_LONG, 1)) {         \
      [[maybe_unused]] const uint32_t a = left->w1;                                     \
      const uint32_t b = right->w1;                                                     \
      const CellParts cell = STEP_CELL(index, *left, expression);                        \
      PutCell(*sp, cell);                                                               \
      ScriptValue* target = fp + ip[6];                                                 \
      ip += 5;                                                                          \
      /* a slot summed into itself was checked as the left operand */                  \
      if (target != left && (target < sp || target >= stackTop)) DISPATCH();            \
      PutCell(*target, cell);                                                           \
      ip += 2;                                                                          \
      NEXT_KEPT();                                                                      \
    }                                                                                   \
    /* Where an operand is a float: both taken as floats, the result a float  \
       cell with the left cell's words 2 and 3, as the single instructions    \
       leave it. Bit operations and anything else go to them. (The types are  \
       read again: kept from the test above, they would cost the long way a    \
       register and a load each.) */                                           \
    asm volatile("" ::: "memory");                                                      \
    float fa, fb;                                                                       \
    if (index > 2 || !NumberAsFloat(*left, fa) || !NumberAsFloat(*right, fb)) goto plainSref;   \
    const float value = FloatStep<index>(fa, fb);                                       \
    const uint64_t high = HighWords(*left);                                             \
    PutFloat(*sp, value, high);                                                         \
    ScriptValue* target = fp + ip[6];                                                   \
    ip += 5;                                                                            \
    if (target < sp || target >= stackTop) DISPATCH();                                  \
    PutFloat(*target, value, high);                                                     \
    ip += 2;                                                                            \
    NEXT_KEPT();                                                                        \
  }                                                                                     \
  slotOp##index : {                                                                     \
    /* The same checks first, then the long or the float way. */               \
    const ScriptValue* left = fp + ip[0];                                               \
    const ScriptValue* right = loadOperand(ip + 2, sp);                                 \
    if (left < sp || left >= stackTop || right == nullptr || sp <= stackLimit) goto plainSref; \
    if (right == sp) right = left; /* the cell the first instruction loads */         \
    if (__builtin_expect(left->type == SV_LONG && right->type == SV_LONG, 1)) {         \
      [[maybe_unused]] const uint32_t a = left->w1;                                     \
      const uint32_t b = right->w1;                                                     \
      PutCell(*sp, STEP_CELL(index, *left, expression));                                \
      ip += 5;                                                                          \
      NEXT_KEPT();                                                                      \
    }                                                                                   \
    asm volatile("" ::: "memory"); /* the types read again, as above */               \
    float fa, fb;                                                                       \
    if (index > 2 || !NumberAsFloat(*left, fa) || !NumberAsFloat(*right, fb)) goto plainSref;   \
    chain = FloatStep<index>(fa, fb);                                                   \
    chainHigh = HighWords(*left);                                                        \
    ip += 5;                                                                            \
    goto floatChain;                                                                    \
  }                                                                                     \
  pushOp##index : {                                                                     \
    if (sp->type != SV_LONG) goto floatPushOp##index;                                   \
    const ScriptValue* right = stepOperand(ip);                                         \
    if (right == nullptr) goto floatPushOp##index;                                      \
    [[maybe_unused]] const uint32_t a = sp->w1;                                         \
    const uint32_t b = right->w1;                                                       \
    const CellParts cell = STEP_CELL(index, *sp, expression);                            \
    PutCell(*sp, cell);                                                                 \
    STORE_AFTER(cell);                                                                  \
    ip += 3;                                                                            \
    NEXT_KEPT();                                                                             \
  }                                                                                     \
  pushLoadOp##index : {                                                                 \
    const ScriptValue* left = fp + ip[1];                                               \
    const ScriptValue* right = stepOperand(ip + 3);                                     \
    if (left < sp || left >= stackTop || left->type != SV_LONG || right == nullptr ||   \
        sp <= stackLimit + 1)                                                           \
      goto floatPushLoadOp##index;                                                      \
    [[maybe_unused]] const uint32_t a = left->w1;                                       \
    const uint32_t b = right->w1;                                                       \
    PutCell(sp[-1], STEP_CELL(index, *left, expression));                               \
    --sp;                                                                               \
    ip += 6;                                                                            \
    NEXT();                                                                             \
  }                                                                                     \
  pushOpAset##index : { /* the value goes to the item and the array's cell */         \
    const ScriptValue* right = stepOperand(ip);                                         \
    if (sp->type != SV_LONG || right == nullptr) goto floatPushOpAset##index;           \
    [[maybe_unused]] const uint32_t a = sp->w1;                                         \
    const uint32_t b = right->w1;                                                       \
    const CellParts cell = STEP_CELL(index, *sp, expression);                            \
    ScriptValue* item = sp + 2 <= fp ? FastItem(sp[2], sp[1]) : nullptr;                \
    if (item == nullptr) {                                                              \
      PutCell(*sp, cell);                                                               \
      ip += 3;                                                                          \
      NEXT();                                                                           \
    }                                                                                   \
    PutCell(*item, cell);                                                               \
    PutCell(sp[2], cell);                                                               \
    sp += 2;                                                                            \
    ip += 4;                                                                            \
    NEXT();                                                                             \
  }                                                                                     \
  pushLoadOpAref##index : { /* the item replaces the array on the top */               \
    const ScriptValue* left = fp + ip[1];                                               \
    const ScriptValue* right = stepOperand(ip + 3);                                     \
    if (left < sp || left >= stackTop || left->type != SV_LONG || right == nullptr ||   \
        sp <= stackLimit + 1)                                                           \
      goto plainPnil;                                                                   \
    [[maybe_unused]] const uint32_t a = left->w1;                                       \
    const uint32_t b = right->w1;                                                       \
    if (const ScriptValue* item = ArrayItem(*sp, (expression))) {                       \
      *sp = *item;                                                                      \
      ip += 7;                                                                          \
      NEXT();                                                                           \
    }                                                                                   \
    PutCell(sp[-1], STEP_CELL(index, *left, expression));                               \
    --sp;                                                                               \
    ip += 6;                                                                            \
    NEXT();                                                                             \
  }                                                                                     \
  memberOpSet##index : {                                                                \
    const ScriptValue* right = stepOperand(ip + 2);                                     \
    ScriptValue* cell = memberCell(ip[0]);                                              \
    if (cell == nullptr || cell->type != SV_LONG || right == nullptr) goto floatMemberOpSet##index; \
    if (right == sp) right = cell; /* the cell the first instruction loads */         \
    [[maybe_unused]] const uint32_t a = cell->w1;                                       \
    const uint32_t b = right->w1;                                                       \
    const CellParts bits = STEP_CELL(index, *cell, expression);                          \
    PutCell(*sp, bits);                                                                 \
    PutCell(*cell, bits);                                                               \
    ip += 7;                                                                            \
    NEXT_KEPT();                                                                             \
  }                                                                                     \
  /* The same where an operand is a float (see slotOpSet). */                  \
  floatPushOp##index : {                                                                \
    const ScriptValue* right = loadOperand(ip, sp);                                     \
    float fa, fb;                                                                       \
    if (index > 2 || right == nullptr || sp <= stackLimit || !NumberAsFloat(*sp, fa) || \
        !NumberAsFloat(*right, fb) || LongPair2(*sp, *right))                          \
      goto plainPnil;                                                                   \
    chain = FloatStep<index>(fa, fb);                                                   \
    chainHigh = HighWords(*sp);                                                          \
    ip += 3;                                                                            \
    goto floatChain;                                                                    \
  }                                                                                     \
  floatPushLoadOp##index : {                                                            \
    const ScriptValue* left = fp + ip[1];                                               \
    const ScriptValue* right = loadOperand(ip + 3, sp);                                 \
    float fa, fb;                                                                       \
    if (index > 2 || left < sp || left >= stackTop || right == nullptr || sp <= stackLimit + 1 || \
        !NumberAsFloat(*left, fa) || !NumberAsFloat(*right, fb) || LongPair2(*left, *right)) \
      goto plainPnil;                                                                   \
    chain = FloatStep<index>(fa, fb);                                                   \
    chainHigh = HighWords(*left);                                                        \
    --sp;                                                                               \
    ip += 6;                                                                            \
    goto floatChain;                                                                    \
  }                                                                                     \
  floatPushOpAset##index : {                                                            \
    const ScriptValue* right = loadOperand(ip, sp);                                     \
    float fa, fb;                                                                       \
    if (index > 2 || right == nullptr || sp <= stackLimit || !NumberAsFloat(*sp, fa) || \
        !NumberAsFloat(*right, fb) || LongPair2(*sp, *right))                          \
      goto plainPnil;                                                                   \
    const float value = FloatStep<index>(fa, fb);                                       \
    const uint64_t high = HighWords(*sp);                                               \
    PutFloat(*sp, value, high);                                                         \
    ScriptValue* item = sp + 2 <= fp ? FastItem(sp[2], sp[1]) : nullptr;                \
    ip += 3;                                                                            \
    if (item == nullptr) NEXT();                                                        \
    PutFloat(*item, value, high);                                                       \
    PutFloat(sp[2], value, high);                                                       \
    sp += 2;                                                                            \
    ip += 1;                                                                            \
    NEXT();                                                                             \
  }                                                                                     \
  floatMemberOpSet##index : {                                                           \
    const ScriptValue* right = loadOperand(ip + 2, sp);                                 \
    ScriptValue* cell = memberCell(ip[0]);                                              \
    float fa, fb;                                                                       \
    if (index > 2 || cell == nullptr || right == nullptr || sp <= stackLimit) goto plainMref; \
    if (right == sp) right = cell;                                                      \
    if (!NumberAsFloat(*cell, fa) || !NumberAsFloat(*right, fb) || LongPair2(*cell, *right)) goto plainMref; \
    const float value = FloatStep<index>(fa, fb);                                       \
    const uint64_t high = HighWords(*cell);                                             \
    PutFloat(*sp, value, high);                                                         \
    PutFloat(*cell, value, high);                                                       \
    ip += 7;                                                                            \
    NEXT_KEPT();                                                                        \
  }
  STEP_ARITHMETIC(0, a + b)
  STEP_ARITHMETIC(1, a - b)
  STEP_ARITHMETIC(2, a * b)
  STEP_ARITHMETIC(3, a & b)
  STEP_ARITHMETIC(4, a | b)
  STEP_ARITHMETIC(5, a ^ b)
#undef STEP_ARITHMETIC
#undef STORE_AFTER
// A comparison's branch: BRT or BRF o at ip[0] and ip[1].
#define BRANCH_ON(result)                                 \
  do {                                                    \
    if ((result) == (ip[0] == OP_BRT)) ip += 1 + ptrdiff_t(ip[1]); \
    else ip += 2;                                         \
    STOP_CHECK();                                      \
  } while (0)
#define STEP_COMPARE(index, relation)                                                   \
  slotTest##index : {                                                                   \
    /* The checks first, shared by the long and the float way. */              \
    const ScriptValue* left = fp + ip[0];                                               \
    const ScriptValue* right = loadOperand(ip + 2, sp);                                 \
    if (left < sp || left >= stackTop || right == nullptr || sp <= stackLimit) goto plainSref; \
    if (right == sp) right = left; /* the cell the first instruction loads */         \
    if (__builtin_expect(left->type == SV_LONG && right->type == SV_LONG, 1)) {         \
      const bool result = L(*left) relation L(*right);                                  \
      PutCell(*sp, LoadCell(*left)); /* its words 2 and 3, as the comparison keeps them */ \
      sp->w1 = result;                                                                  \
      ip += 5;                                                                          \
      BRANCH_ON(result);                                                                \
      NEXT_KEPT();                                                                      \
    }                                                                                   \
    /* A float on the left against a number, as the general ordering answers; */      \
    /* the answer a long with the left cell's words 2 and 3. */                        \
    asm volatile("" ::: "memory"); /* the types read again (see slotOpSet) */         \
    float fa, fb;                                                                       \
    if (!FloatLeftPair(*left, *right, fa, fb)) goto plainSref;                          \
    const bool result = FloatRelation<index>(fa, fb);                                   \
    StoreLong(*sp, result, *left);                                                      \
    ip += 5;                                                                            \
    BRANCH_ON(result);                                                                  \
    NEXT_KEPT();                                                                        \
  }                                                                                     \
  pushTest##index : {                                                                   \
    const ScriptValue* right = stepOperand(ip);                                         \
    if (right == nullptr) goto floatPushTest##index;                                    \
    bool result;                                                                        \
    if (sp->type == SV_LONG) {                                                          \
      result = L(*sp) relation L(*right);                                               \
      sp->w1 = result; /* a long already: the word alone (the branch rarely keeps it) */ \
    } else if (index <= 1 && PlainEqualToLong(*sp, *right, index == 1, result)) {       \
      /* == or != of another type against a long */                                     \
    } else {                                                                            \
      goto floatPushTest##index;                                                        \
    }                                                                                   \
    ip += 3;                                                                            \
    BRANCH_ON(result);                                                                  \
    NEXT_KEPT();                                                                             \
  }                                                                                     \
  /* The same of the top (see slotTest). */                                    \
  floatPushTest##index : {                                                              \
    const ScriptValue* right = loadOperand(ip, sp);                                     \
    float fa, fb;                                                                       \
    if (right == nullptr || sp <= stackLimit || !FloatLeftPair(*sp, *right, fa, fb)) goto plainPnil; \
    const bool result = FloatRelation<index>(fa, fb);                                   \
    StoreLong(*sp, result);                                                             \
    ip += 3;                                                                            \
    BRANCH_ON(result);                                                                  \
    NEXT_KEPT();                                                                        \
  }                                                                                     \
  stepTest##index : {                                                                   \
    ScriptValue* cell = fp + ip[0];                                                     \
    if (cell < sp || cell >= stackTop || cell->type != SV_LONG) goto plainSref;         \
    const uint32_t delta = ip[1] == OP_INC ? 1u : ~0u;                                  \
    const int32_t stepped = static_cast<int32_t>(cell->w1 + delta);                     \
    const CellParts bits = AddToLong(*cell, delta);                                      \
    PutCell(*sp, bits);                                                                 \
    PutCell(*cell, bits);                                                               \
    const ScriptValue* right = stepOperand(ip + 7);                                     \
    ip += 4;                                                                            \
    if (right == nullptr) NEXT_KEPT();                                                       \
    const bool result = stepped relation L(*right);                                     \
    StoreLong(*sp, result, *cell);                                                      \
    ip += 6;                                                                            \
    BRANCH_ON(result);                                                                  \
    NEXT_KEPT();                                                                             \
  }                                                                                     \
  countTest##index : {                                                                  \
    ScriptValue* cell = fp + ip[0];                                                     \
    if (cell < sp || cell >= stackTop || cell->type != SV_LONG || sp <= stackLimit) goto plainSref; \
    const bool result = static_cast<int32_t>(cell->w1 + 1) relation L(literals->items[ip[8]]); \
    const CellParts bits = AddToLong(*cell, 1u);                                         \
    PutCell(*cell, bits);                                                               \
    PutCell(*sp, bits); /* the counter's words 2 and 3, as the comparison keeps them */ \
    sp->w1 = result;                                                                    \
    ip += __builtin_expect(result, true) ? 11 + ptrdiff_t(ip[11]) : 12; /* a loop mostly goes on */ \
    STOP_CHECK();                                                                    \
    NEXT_KEPT();                                                                             \
  }                                                                                     \
  /* The same against a bound in a slot (the stepped counter where it is the  */       \
  /* counter's or the top's), stepped either way; a bound that is no long goes */      \
  /* on with the test as its own step. */                                              \
  countSlotTest##index : {                                                              \
    ScriptValue* cell = fp + ip[0];                                                     \
    if (cell < sp || cell >= stackTop || cell->type != SV_LONG) goto plainSref;         \
    const uint32_t delta = ip[1] == OP_INC ? 1u : ~0u;                                  \
    const int32_t stepped = static_cast<int32_t>(cell->w1 + delta);                     \
    const CellParts bits = AddToLong(*cell, delta);                                      \
    PutCell(*cell, bits);                                                               \
    PutCell(*sp, bits);                                                                 \
    const ScriptValue* bound = fp + ip[8];                                              \
    if (bound < sp || bound >= stackTop || sp <= stackLimit || bound->type != SV_LONG) { \
      ip += 4;                                                                          \
      NEXT_KEPT();                                                                      \
    }                                                                                   \
    const bool result = stepped relation L(*bound);                                     \
    sp->w1 = result; /* the counter's words 2 and 3, as the comparison keeps them */   \
    ip += __builtin_expect(result, true) ? 11 + ptrdiff_t(ip[11]) : 12;                 \
    STOP_CHECK();                                                                    \
    NEXT_KEPT();                                                                        \
  }
  STEP_COMPARE(0, ==)
  STEP_COMPARE(1, !=)
  STEP_COMPARE(2, <)
  STEP_COMPARE(3, <=)
  STEP_COMPARE(4, >)
  STEP_COMPARE(5, >=)
#undef STEP_COMPARE
#undef BRANCH_ON
// Quotients and remainders: SREF a, PNIL, SREF|LREF b, DIV|MOD, then SSET c
// or alone; PNIL, SREF|LREF b, DIV|MOD of the top.
#define DIV_STEP(index)                                                                 \
  slotDivSet##index : {                                                                 \
    const ScriptValue* left = fp + ip[0];                                               \
    const ScriptValue* right = loadOperand(ip + 2, sp);                                 \
    CellParts cell;                                                                     \
    if (left < sp || left >= stackTop || right == nullptr || sp <= stackLimit) goto plainSref; \
    if (right == sp) right = left; /* the cell the first instruction loads */         \
    if (!DivCell<index>(*left, *right, cell)) goto plainSref;                           \
    PutCell(*sp, cell);                                                                 \
    ScriptValue* target = fp + ip[6];                                                   \
    ip += 5;                                                                            \
    if (target < sp || target >= stackTop) DISPATCH();                                  \
    PutCell(*target, cell);                                                             \
    ip += 2;                                                                            \
    NEXT_KEPT();                                                                        \
  }                                                                                     \
  slotDiv##index : {                                                                    \
    const ScriptValue* left = fp + ip[0];                                               \
    const ScriptValue* right = loadOperand(ip + 2, sp);                                 \
    CellParts cell;                                                                     \
    if (left < sp || left >= stackTop || right == nullptr || sp <= stackLimit) goto plainSref; \
    if (right == sp) right = left;                                                      \
    if (index == 0 && FloatQuotient(*left, *right, chain)) {                            \
      chainHigh = HighWords(*left);                                                      \
      ip += 5;                                                                          \
      goto floatChain;                                                                  \
    }                                                                                   \
    if (!DivCell<index>(*left, *right, cell)) goto plainSref;                           \
    PutCell(*sp, cell);                                                                 \
    ip += 5;                                                                            \
    NEXT_KEPT();                                                                        \
  }                                                                                     \
  pushDiv##index : {                                                                    \
    const ScriptValue* right = loadOperand(ip, sp);                                     \
    CellParts cell;                                                                     \
    if (right == nullptr || sp <= stackLimit) goto plainPnil;                           \
    if (index == 0 && FloatQuotient(*sp, *right, chain)) {                              \
      chainHigh = HighWords(*sp);                                                        \
      ip += 3;                                                                          \
      goto floatChain;                                                                  \
    }                                                                                   \
    if (!DivCell<index>(*sp, *right, cell)) goto plainPnil;                             \
    PutCell(*sp, cell);                                                                 \
    ip += 3;                                                                            \
    NEXT_KEPT();                                                                        \
  }
DIV_STEP(0)
DIV_STEP(1)
#undef DIV_STEP
// SREF k, INC or DEC, SSET k: the slot steps in place.
slotStep : {
  ScriptValue* cell = fp + ip[0];
  if (cell < sp || cell >= stackTop || cell->type != SV_LONG) goto plainSref;
  const CellParts bits = AddToLong(*cell, ip[1] == OP_INC ? 1u : ~0u);
  PutCell(*sp, bits);
  PutCell(*cell, bits);
  ip += 4;
  NEXT_KEPT();
}
// SREF k, PNIL, LREF c, ADD or SUB, SSET k: the slot stepped by a long
// literal, the result on the top as well. The slot's check covers the store.
#define SLOT_ADD_LITERAL(index)                                                       \
  slotAddLiteral##index : {                                                           \
    ScriptValue* cell = fp + ip[0];                                                   \
    if (cell < sp || cell >= stackTop || cell->type != SV_LONG || sp <= stackLimit) goto plainSref; \
    const uint32_t b = literals->items[ip[3]].w1; /* a long, the step table saw */   \
    const CellParts bits = AddToLong(*cell, index == 0 ? b : 0u - b);                 \
    PutCell(*sp, bits);                                                               \
    PutCell(*cell, bits);                                                             \
    ip += 7;                                                                          \
    NEXT_KEPT();                                                                           \
  }
SLOT_ADD_LITERAL(0)
SLOT_ADD_LITERAL(1)
#undef SLOT_ADD_LITERAL
// SREF k, RET: the slot is the result.
slotRet : {
  const ScriptValue* cell = fp + ip[0];
  if (cell < sp || cell >= stackTop) goto plainSref;
  PutCell(*sp, PartsOf(*cell));
  ip += 2;
  this->sp = sp;
  op = OP_RET;
  goto L_OP_RET;
}
// PNIL, SREF or LREF a (and a second pair), CALL n: the arguments pushed
// loaded, then the call. A slot must lie within the cells live before its
// push (the pushed cell itself reads as nil); the literal's index the step
// table checked.
pushCall : {
  const ScriptValue* a = loadOperand(ip, sp);
  if (a == nullptr || sp <= stackLimit) goto plainPnil;
  sp[-1] = *a;
  --sp;
  ip += 3;
  this->sp = sp;
  op = OP_CALL;
  goto L_OP_CALL;
}
push2Call : {
  const ScriptValue* a = loadOperand(ip, sp);
  const ScriptValue* b = loadOperand(ip + 3, sp - 1);
  if (a == nullptr || b == nullptr || sp <= stackLimit + 1) goto plainPnil;
  sp[-1] = *a;
  sp[-2] = *b;
  sp -= 2;
  ip += 6;
  this->sp = sp;
  op = OP_CALL;
  goto L_OP_CALL;
}
// REF g, two arguments loaded straight, CALL 2: a native with an in-place
// form answers into the top, with no frame and no pushes. The callee is read
// from the global each time, so a name bound anew is called as such; another
// callee, or arguments the form leaves to its handler, run the single
// instructions. The arguments lie above the top, where the sequence writes
// nothing; room for the pushes is asked as they would.
// With a BREAK inside (a call that spans lines), the step sets its line too;
// the form raises nothing, so the line is set as the single instructions
// would have left it.
// The callee's in-place forms, or to the single instructions: a hit of the
// loop's one-entry cache is one compare of the value's type and index. A
// handler with an exact form always has a zero form (the exact one at least).
#define IN_PLACE_FORM(exactForm, zeroForm, callee, fallback)                     \
  uint64_t formKey_;                                                             \
  std::memcpy(&formKey_, &(callee), sizeof formKey_);                            \
  ScriptInPlace2 exactForm = inPlaceForm;                                        \
  ScriptInPlace2 zeroForm = inPlaceZeroForm;                                     \
  if (formKey_ != inPlaceKey) {                                                  \
    if ((callee).type != SV_CODE) goto fallback;                                 \
    exactForm = ScriptInPlaceAt((callee).w1);                                    \
    zeroForm = ScriptInPlaceZeroAt((callee).w1);                                 \
    if (exactForm == nullptr || zeroForm == nullptr) goto fallback;              \
    inPlaceKey = formKey_;                                                       \
    inPlaceForm = exactForm;                                                     \
    inPlaceZeroForm = zeroForm;                                                  \
  }
// The cell an argument loaded by SREF or LREF k (at[0], at[1]) reads, a slot
// only at or above top (the cell the argument's PNIL pushed reads as nil);
// anything else goes to fallback.
#define NATIVE2_ARGUMENT(cell, at, fallback)                                     \
  const ScriptValue* cell = &literals_->items[(at)[1]];                          \
  if ((at)[0] == OP_SREF) {                                                      \
    cell = fp + (at)[1];                                                         \
    if (cell <= sp || cell >= stackTop) goto fallback;                           \
  }
#define NATIVE2_CALL(label, place, lined, skip)                                                        \
  label : {                                                                                           \
    constexpr int32_t a_ = place == 1 || place == 2 ? 5 : 2;                                          \
    constexpr int32_t b_ = a_ + (place == 3 || place == 4 ? 6 : 3);                                   \
    constexpr int32_t line_ = place <= 2 ? place : place == 3 ? a_ + 2 : place == 4 ? a_ + 3 : b_ + 2; \
    constexpr int32_t next_ = b_ + (place == 5 ? 7 : 4) + (skip ? 3 : 0);                             \
    if (lined) {                                                                                      \
      SET_LINE(ip);                                                                                   \
      ip += 3;                                                                                        \
    }                                                                                                 \
    ScriptArrayBlock* const literals_ = literals;                                                     \
    const ScriptValue& callee = static_cast<ScriptEntry*>(ScriptAddress(literals_->items[ip[0]].w1))->value; \
    if (sp - 1 <= stackLimit) goto plainRef;                                                          \
    if (place == 0 && callee.type == SV_BYTECODE) {                                                   \
      /* A script function: the callee and both arguments pushed as the single                      \
         instructions would (the checks above and below are theirs), then the call. */              \
      NATIVE2_ARGUMENT(a, ip + a_, plainRef)                                                          \
      NATIVE2_ARGUMENT(b, ip + b_, plainRef)                                                          \
      *sp = callee;                                                                                   \
      sp[-1] = *a;                                                                                    \
      sp[-2] = *b;                                                                                    \
      sp -= 2;                                                                                        \
      ip += b_ + 3; /* CALL's operand */                                                              \
      this->sp = sp;                                                                                  \
      op = OP_CALL;                                                                                   \
      goto checkedCall;                                                                               \
    }                                                                                                 \
    IN_PLACE_FORM(form, zeroForm_, callee, plainRef)                                                             \
    NATIVE2_ARGUMENT(a, ip + a_, plainRef)                                                            \
    NATIVE2_ARGUMENT(b, ip + b_, plainRef)                                                            \
    const int64_t answer = form(*a, *b);                                                        \
    if (ScriptInPlaceRefused(answer)) goto plainRef;                                                  \
    *sp = ScriptValue{};                                                                              \
    sp->SetLong(static_cast<int32_t>(answer));                                                        \
    if (place != 0) {                                                                                 \
      SET_LINE(ip + line_ + 1);                                                                       \
    }                                                                                                 \
    ip += next_;                                                                                      \
    NEXT_KEPT();                                                                                           \
  }
NATIVE2_CALL(native2Call, 0, false, false)
NATIVE2_CALL(native2CallLine1, 1, false, false)
NATIVE2_CALL(native2CallLine2, 2, false, false)
NATIVE2_CALL(native2CallLine3, 3, false, false)
NATIVE2_CALL(native2CallLine4, 4, false, false)
NATIVE2_CALL(native2CallLine5, 5, false, false)
// The BREAK after the call names the line in effect: no callee ran to change
// it, so it is passed over.
NATIVE2_CALL(lined_native2Same, 0, true, true)
NATIVE2_CALL(native2SameLine1, 1, false, true)
NATIVE2_CALL(native2SameLine2, 2, false, true)
NATIVE2_CALL(native2SameLine3, 3, false, true)
NATIVE2_CALL(native2SameLine4, 4, false, true)
NATIVE2_CALL(native2SameLine5, 5, false, true)
#undef NATIVE2_CALL
// REF g, then three arguments loaded straight, CALL 3: the callee and the
// arguments pushed as the single instructions would (the room for the three
// pushes and the slots' checks are theirs), then the call with its count
// read within the code. Anything else runs the single REF.
refCall3 : {
  ScriptArrayBlock* const literals_ = literals;
  if (sp - 2 <= stackLimit) goto refGlobal;
  NATIVE2_ARGUMENT(a, ip + 2, refGlobal)
  NATIVE2_ARGUMENT(b, ip + 5, refGlobal)
  NATIVE2_ARGUMENT(c, ip + 8, refGlobal)
  *sp = static_cast<ScriptEntry*>(ScriptAddress(literals_->items[ip[0]].w1))->value;
  sp[-1] = *a;
  sp[-2] = *b;
  sp[-3] = *c;
  sp -= 3;
  ip += 11;  // CALL's operand
  this->sp = sp;
  op = OP_CALL;
  goto checkedCall;
}
// The line before a two-argument native call answered in place, then the
// callee's form and both operands (aAt and bAt from the REF's operand);
// anything missing runs the single REF (fallback: refAfterLine, or
// lineThenRef where the step has not set the line). ip stays at the BREAK's
// operands until the step ends, so that only it is kept across the form's call.
#define NATIVE2_LINED_OPERANDS(aAt, bAt, setLine, fallback)                                         \
  if (setLine) {                                                                                    \
    SET_LINE(ip);                                                                                   \
  }                                                                                                 \
  ScriptArrayBlock* const literals_ = literals;                                                     \
  const ScriptValue& callee = static_cast<ScriptEntry*>(ScriptAddress(literals_->items[ip[3]].w1))->value; \
  if (sp - 1 <= stackLimit) goto fallback;                                                          \
  IN_PLACE_FORM(exactForm_, zeroForm_, callee, fallback)                                                             \
  NATIVE2_ARGUMENT(a, ip + 3 + (aAt), fallback)                                                     \
  NATIVE2_ARGUMENT(b, ip + 3 + (bAt), fallback)
// The same, with the line before it and the BREAK after it, then the answer
// tested against a long literal and the branch, as pushTest runs them; an
// answer of another type goes on to the test alone.
#define NATIVE2_TEST(index, relation, equality)                                                             \
  lined_native2Test##index : {                                                                      \
    NATIVE2_LINED_OPERANDS(2, 5, true, refAfterLine)                                               \
    const int32_t against = L(literals->items[ip[17]]);                                             \
    const int64_t answer = (!equality || against != 0 ? exactForm_ : zeroForm_)(*a, *b);                                 \
    if (ScriptInPlaceRefused(answer)) goto refAfterLine;                                            \
    const bool result = static_cast<int32_t>(answer) relation against;                              \
    *sp = ScriptValue{};                                                                            \
    sp->SetLong(result);                                                                            \
    ip += 19;                                                                                       \
    if (result == (ip[0] == OP_BRT)) ip += 1 + ip[1];                                               \
    else ip += 2;                                                                                   \
    STOP_CHECK();                                                                                \
    NEXT_KEPT();                                                                                         \
  }
NATIVE2_TEST(0, ==, true)
NATIVE2_TEST(1, !=, true)
NATIVE2_TEST(2, <, false)
NATIVE2_TEST(3, <=, false)
NATIVE2_TEST(4, >, false)
NATIVE2_TEST(5, >=, false)
#undef NATIVE2_TEST
// The same against a literal zero with == or !=, the branch's opcode known:
// neither the literal nor the opcode is read. Where the branch lands on a
// BREAK of the same source slot (the next statement), the step sets its line
// only where it goes on without the branch: that BREAK sets both the slot and
// its line before anything reads them, and the form raises nothing.
#define NATIVE2_ZERO(label, index, relation, jumpIf, toLine)                                              \
  label##index : {                                                                                         \
    NATIVE2_LINED_OPERANDS(2, 5, !toLine, lineThenRef)                                                     \
    const int64_t answer = zeroForm_(*a, *b);                                                            \
    if (ScriptInPlaceRefused(answer)) goto lineThenRef;                                                    \
    if ((answer relation 0) == jumpIf) {                                                                   \
      StoreTruth(*sp, jumpIf);                                                                             \
      ip += 20 + ip[20];                                                                                   \
      STOP_CHECK();                                                                                     \
      NEXT_KEPT();                                                                                              \
    }                                                                                                      \
    StoreTruth(*sp, !jumpIf);                                                                              \
    if (toLine) {                                                                                          \
      SET_LINE(ip);                                                                                        \
    }                                                                                                      \
    ip += 21;                                                                                              \
    NEXT_KEPT();                                                                                                \
  }
NATIVE2_ZERO(lined_native2Zero, 0, ==, false, false)
NATIVE2_ZERO(lined_native2Zero, 1, ==, true, false)
NATIVE2_ZERO(lined_native2Zero, 2, !=, false, false)
NATIVE2_ZERO(lined_native2Zero, 3, !=, true, false)
NATIVE2_ZERO(lined_native2ZeroToLine, 0, ==, false, true)
NATIVE2_ZERO(lined_native2ZeroToLine, 1, ==, true, true)
NATIVE2_ZERO(lined_native2ZeroToLine, 2, !=, false, true)
NATIVE2_ZERO(lined_native2ZeroToLine, 3, !=, true, true)
#undef NATIVE2_ZERO
// The line a step left unset (its BREAK's operands at ip), then the single
// REF after it; or that REF alone, the line set.
lineThenRef : {
  SET_LINE(ip);
}
refAfterLine : {
  ip += 3;
  goto plainRef;
}
// The same where the call spans lines: the kind of the REF word names the
// place of the BREAK inside (1 to 5, before the first PNIL, a, the second
// PNIL, b or CALL), which moves the operands after it by three words. That
// BREAK names the same source slot, so only its line is set where the form
// answers.
// By place: a's and b's PNIL at bits 0 and 4, the BREAK at bit 8.
static constexpr uint16_t kSpanAt[8] = {0, 5 | 8 << 4 | 1 << 8, 5 | 8 << 4 | 2 << 8, 2 | 8 << 4 | 4 << 8,
                                        2 | 8 << 4 | 5 << 8, 2 | 5 << 4 | 7 << 8, 0, 0};
#define NATIVE2_ZERO_SPAN(index, relation, jumpIf)                                                         \
  lined_native2ZeroSpan##index : {                                                                         \
    const uint32_t at = kSpanAt[KIND(ip + 2) - STEP_NATIVE2_SAME];                                         \
    NATIVE2_LINED_OPERANDS(at & 15, at >> 4 & 15, false, lineThenRef)                                      \
    const int16_t* line = ip + 3 + (at >> 8);                                                              \
    const int64_t answer = zeroForm_(*a, *b);                                                            \
    if (ScriptInPlaceRefused(answer)) goto lineThenRef;                                                    \
    SET_LINE(line + 1);                                                                                    \
    if ((answer relation 0) == jumpIf) {                                                                   \
      StoreTruth(*sp, jumpIf);                                                                             \
      ip += 23 + ip[23];                                                                                   \
      STOP_CHECK();                                                                                     \
      NEXT_KEPT();                                                                                              \
    }                                                                                                      \
    StoreTruth(*sp, !jumpIf);                                                                              \
    ip += 24;                                                                                              \
    NEXT_KEPT();                                                                                                \
  }
NATIVE2_ZERO_SPAN(0, ==, false)
NATIVE2_ZERO_SPAN(1, ==, true)
NATIVE2_ZERO_SPAN(2, !=, false)
NATIVE2_ZERO_SPAN(3, !=, true)
#undef NATIVE2_ZERO_SPAN
#undef NATIVE2_LINED_OPERANDS
#undef IN_PLACE_FORM
#undef NATIVE2_ARGUMENT
// BREAK of a slot the step table saw exists, and the sequence after it: the
// line is set as BREAK sets it, and the sequence entered without the table.
#define LINED(label)                          \
  lined_##label : {                           \
    SET_LINE(ip);                             \
    ip += 3;                                  \
    goto label;                               \
  }
#define LINED6(label) LINED(label##0) LINED(label##1) LINED(label##2) LINED(label##3) LINED(label##4) LINED(label##5)
LINED(slotStep)
LINED(pushLoad)
LINED6(slotOpSet)
LINED6(slotOp)
LINED6(slotTest)
LINED6(countSlotTest)
LINED6(stepTest)
LINED6(memberOpSet)
LINED6(pushLoadOp)
LINED(L_OP_CALL)
LINED(slotRet)
LINED6(countTest)
LINED(pushCall)
LINED(push2Call)
LINED(refCall3)
LINED6(pushLoadOpAref)
LINED(native2Call)
LINED(native2CallLine1)
LINED(native2CallLine2)
LINED(native2CallLine3)
LINED(native2CallLine4)
LINED(native2CallLine5)
LINED(native2SameLine1)
LINED(native2SameLine2)
LINED(native2SameLine3)
LINED(native2SameLine4)
LINED(native2SameLine5)
LINED(refGlobal)
LINED(memberLoad)
LINED(slotLoad)
LINED(pushGlobal)
LINED(pushMember)
LINED(pushLiteral)
LINED(literalLoad)
LINED(stackAdd0)
LINED(stackAdd1)
LINED(methodCall)
LINED(methodCallIn)
LINED(pushMethodCall)
LINED(pushMethodCallIn)
LINED(namedLoad)
LINED(namedLoadIn)
LINED(slotAddLiteral0)
LINED(slotAddLiteral1)
LINED(pushLoadAref)
LINED(slotDivSet0)
LINED(slotDivSet1)
LINED(slotDiv0)
LINED(slotDiv1)
#undef LINED6
#undef LINED
// BRF or BRT o, BR o, NOT then BRF or BRT o: the step table saw the targets
// within the code.
branchFalse : {
  const bool zero = sp->type == SV_LONG ? sp->w1 == 0 : sp->IsZero() != 0;
  ip += zero ? ptrdiff_t(ip[0]) : 1;
  STOP_CHECK();
  NEXT_KEPT();
}
branchTrue : {
  const bool zero = sp->type == SV_LONG ? sp->w1 == 0 : sp->IsZero() != 0;
  ip += zero ? 1 : ptrdiff_t(ip[0]);
  STOP_CHECK();
  NEXT_KEPT();
}
jump : {
  ip += ip[0];
  STOP_CHECK();
  NEXT_KEPT();
}
notBranchFalse : {
  if (sp->type != SV_LONG) {
    op = OP_NOT;
    goto plainNot;
  }
  const bool truth = sp->w1 == 0;
  StoreLong(*sp, truth);
  ip += truth ? 2 : 1 + ptrdiff_t(ip[1]);
  STOP_CHECK();
  NEXT_KEPT();
}
notBranchTrue : {
  if (sp->type != SV_LONG) {
    op = OP_NOT;
    goto plainNot;
  }
  const bool truth = sp->w1 == 0;
  StoreLong(*sp, truth);
  ip += truth ? 1 + ptrdiff_t(ip[1]) : 2;
  STOP_CHECK();
  NEXT_KEPT();
}
// A BREAK whose line nothing reads before the next BREAK sets another.
deadLine : {
  ip += 2;
  NEXT_KEPT();
}
// SSET k, whose operand the step table saw within the code.
storeSlot : {
  ScriptValue* cell = fp + ip[0];
  if (cell < sp || cell >= stackTop) {
    op = OP_SSET;
    goto L_OP_SSET;
  }
  *cell = *sp;
  ++ip;
  NEXT_KEPT();
}
#define SINGLE(label, opcode) \
  label : {                   \
    op = opcode;              \
    goto L_##opcode;          \
  }
SINGLE(singleMul, OP_MUL)
SINGLE(singleAset, OP_ASET)
SINGLE(singleAref, OP_AREF)
SINGLE(singleDup, OP_DUP)
SINGLE(singleDset, OP_DSET)
SINGLE(singleDsetIn, OP_DSET_IN)
SINGLE(singleDiv, OP_DIV)
SINGLE(singleRet, OP_RET)
#undef SINGLE
// MSET m where the member is there.
memberStore : {
  ScriptValue* cell = memberCell(ip[0]);
  if (cell == nullptr) {
    op = OP_MSET;
    goto L_OP_MSET;
  }
  *cell = *sp;
  ++ip;
  NEXT_KEPT();
}
// PNIL that starts no sequence, where there is room.
pushNil : {
  if (sp <= stackLimit) goto plainPnil;
  *--sp = ScriptValue{};
  NEXT();
}
nilLoad : {
  *sp = ScriptValue{};
  NEXT_KEPT();
}
// NIL, RET: the return without the step between.
nilRet : {
  *sp = ScriptValue{};
  ++ip;
  op = OP_RET;
  goto L_OP_RET;
}
// EQ to GE on the two cells on the top.
stackCompare : {
  op = ip[-1];
  goto* kHandlers[op];
}
// The same before BRF or BRT o whose target the step table checked (items,
// answers of calls, members by name compared): two longs are answered here,
// into the cell below as COMPARE leaves it (a long already: its word alone),
// popped as it pops, and the branch taken; anything else runs the single
// comparison.
stackTest : {
  op = ip[-1];
  if (!LongPair(sp) || sp + 1 > fp) goto* kHandlers[op];
  {
    // The comparisons' truth over less, equal and greater, by their offset from EQ.
    static constexpr uint8_t kTruth[6] = {2, 5, 4, 6, 1, 3};
    const int32_t a = L(sp[1]);
    const int32_t b = L(sp[0]);
    const uint32_t order = (a < b ? 4u : 0u) | (a == b ? 2u : 0u) | (a > b ? 1u : 0u);
    const bool result = (kTruth[op - OP_EQ] & order) != 0;
    sp[1].w1 = result;
    ++sp;
    ip += result == (ip[0] == OP_BRT) ? 1 + ptrdiff_t(ip[1]) : 2;
    STOP_CHECK();
    NEXT();
  }
}
// BREAK of a slot the step table saw exists.
line : {
  SET_LINE(ip);
  ip += 2;
  NEXT_KEPT();
}
// REF g where no call of a native in place starts: the step table saw that
// g is an entry.
refGlobal : {
  *sp = static_cast<ScriptEntry*>(ScriptAddress(literals->items[ip[0]].w1))->value;
  ++ip;
  NEXT_KEPT();
}
// LREF k: the step table saw that the function has k.
literalLoad : {
  *sp = literals->items[ip[0]];
  ++ip;
  NEXT_KEPT();
}
// The same before SSET j (x = 0): the literal goes to both cells at once
// where the slot is live.
literalLoadSet : {
  ScriptValue* const target = fp + ip[2];
  if (target < sp || target >= stackTop) goto literalLoad;
  const CellBits v = LoadCell(literals->items[ip[0]]);
  PutCell(*sp, v);
  PutCell(*target, v);
  ip += 3;
  NEXT_KEPT();
}
lined_literalLoadSet : {
  SET_LINE(ip);
  ip += 3;
  goto literalLoadSet;
}
// SREF k of a live cell; anything else raises in the single SREF.
slotLoad : {
  const ScriptValue* cell = fp + ip[0];
  if (cell < sp || cell >= stackTop) goto plainSref;
  CopyCell(*sp, *cell);
  ++ip;
  NEXT_KEPT();
}
// SREF k, SSET j (a slot copied, i = j): the cell read once and stored into
// both where the slots are live, as the two instructions leave them.
slotLoadSet : {
  const ScriptValue* cell = fp + ip[0];
  ScriptValue* const target = fp + ip[2];
  if (cell < sp || cell >= stackTop || target < sp || target >= stackTop) goto slotLoad;
  const CellParts v = PartsOf(*cell);
  PutCell(*sp, v);
  PutCell(*target, v);
  ip += 3;
  NEXT_KEPT();
}
lined_slotLoadSet : {
  SET_LINE(ip);
  ip += 3;
  goto slotLoadSet;
}
// MREF m where the member is there; anything else raises in the single MREF.
memberLoad : {
  const ScriptValue* cell = memberCell(ip[0]);
  if (cell == nullptr) goto plainMref;
  *sp = *cell;
  ++ip;
  NEXT_KEPT();
}
// ADD or SUB of two longs on the top (an operand a call answered), and the
// RET that often follows; anything else runs the single instruction.
#define STACK_ADD(index, opcode, expression)                            \
  stackAdd##index : {                                                   \
    if (!LongPair(sp) || sp + 1 > fp) {                                 \
      op = opcode;                                                      \
      goto L_##opcode;                                                  \
    }                                                                   \
    StoreLong(sp[1], expression);                                       \
    ++sp;                                                               \
    if (ip < end && *ip == OP_RET) {                                    \
      ++ip;                                                             \
      this->sp = sp;                                                    \
      op = OP_RET;                                                      \
      goto L_OP_RET;                                                    \
    }                                                                   \
    NEXT();                                                             \
  }
STACK_ADD(0, OP_ADD, sp[1].w1 + sp[0].w1)
STACK_ADD(1, OP_SUB, sp[1].w1 - sp[0].w1)
#undef STACK_ADD
// PNIL, MREF m where the member is there; anything else runs the single PNIL.
pushMember : {
  const ScriptValue* cell = memberCell(ip[1]);
  if (cell == nullptr || sp <= stackLimit) goto plainPnil;
  sp[-1] = *cell;
  --sp;
  ip += 2;
  NEXT();
}
// CALLM or CALLM_IN after a step; with PNIL before it, the cell the call
// fills with the object pushed first (nil, as PNIL leaves it).
methodCall : {
  op = OP_CALLM;
  ip += 2;
  goto methodCallOperands;
}
methodCallIn : {
  op = OP_CALLM_IN;
  ip += 2;
  goto methodCallOperands;
}
#define PUSH_METHOD_CALL(label, opcode) \
  label : {                              \
    if (sp <= stackLimit) goto plainPnil; \
    *--sp = ScriptValue{};               \
    this->sp = sp;                       \
    ip += 3;                             \
    op = opcode;                         \
    goto methodCallOperands;             \
  }
PUSH_METHOD_CALL(pushMethodCall, OP_CALLM)
PUSH_METHOD_CALL(pushMethodCallIn, OP_CALLM_IN)
#undef PUSH_METHOD_CALL
// DREF or DREF_IN after a step. (The same for DSET cost more elsewhere than
// it saved: the loop's registers fell out worse.)
namedLoad : {
  op = OP_DREF;
  goto L_OP_DREF;
}
namedLoadIn : {
  op = OP_DREF_IN;
  goto L_OP_DREF_IN;
}
// PNIL, REF g: the global's value pushed (an argument, or a function called
// after another operand); the step table saw that g is an entry.
pushGlobal : {
  if (sp <= stackLimit) goto plainPnil;
  sp[-1] = static_cast<ScriptEntry*>(ScriptAddress(literals->items[ip[1]].w1))->value;
  --sp;
  ip += 2;
  NEXT();
}
// PNIL, LREF k: a literal pushed (a string or a float operand); the step
// table saw that the function has k.
pushLiteral : {
  if (sp <= stackLimit) goto plainPnil;
  sp[-1] = literals->items[ip[1]];
  --sp;
  ip += 2;
  NEXT();
}
// PNIL, SREF b of a cell other than the pushed one: the push is the load.
pushLoad : {
  const ScriptValue* cell = fp + ip[1];
  if (cell < sp || cell >= stackTop || sp <= stackLimit) goto plainPnil;
  CopyCell(sp[-1], *cell);
  --sp;
  ip += 2;
  NEXT();
}
// PNIL, SREF b, AREF: item b of the array on the top replaces it (a[i]);
// anything but a long index within an array takes the single instructions.
// SREF a, PNIL, SREF i, PNIL, SREF|LREF v, ASET where a holds an array, i a
// long within it, and the slots read lie above the top (which SREF a
// overwrites): v goes to the item and the top, as ASET leaves it.
itemStore : {
  const ScriptValue* array = fp + ip[0];
  const ScriptValue* at = fp + ip[3];
  const ScriptValue* value = ip[5] == OP_SREF ? fp + ip[6] : &literals->items[ip[6]];
  if (array < sp || array >= stackTop || at <= sp || at >= stackTop || sp <= stackLimit + 1 ||
      (ip[5] == OP_SREF && (value <= sp || value >= stackTop)))
    goto plainSref;
  ScriptValue* item = FastItem(*array, *at);
  if (item == nullptr) goto plainSref;
  const CellBits v = LoadCell(*value);
  PutCell(*item, v);
  PutCell(*sp, v);
  ip += 8;
  NEXT_KEPT();
}
// SREF a, PNIL, SREF|LREF i, DUP2, AREF, then INC|DEC, ASET or PNIL,
// SREF|LREF b, ADD|SUB, ASET (a[i]++, a[i] -= b): a long item within an
// array stepped by one or by a long b (wrapped as INC and ADD wrap), stored
// into the item and the top as ASET leaves them. Where the pushes lack room,
// the pops would cross the frame, an index or operand slot lies at or below
// the top (which holds the array and the copies by then) or anything is not
// as FastItem and the long forms take it, the single instructions run.
itemStep : {
  const ScriptValue* array = fp + ip[0];
  const ScriptValue* at = ip[2] == OP_SREF ? fp + ip[3] : &literals->items[ip[3]];
  if (array < sp || array >= stackTop || sp <= stackLimit + 3 || sp > fp ||
      (ip[2] == OP_SREF && (at <= sp || at >= stackTop)))
    goto plainSref;
  ScriptValue* item = FastItem(*array, *at);
  if (item == nullptr || item->type != SV_LONG) goto plainSref;
  uint32_t delta;
  ptrdiff_t words;
  if (ip[6] != OP_PNIL) {
    delta = ip[6] == OP_INC ? 1u : ~0u;
    words = 8;
  } else {
    const ScriptValue* b = ip[7] == OP_SREF ? fp + ip[8] : &literals->items[ip[8]];
    if ((ip[7] == OP_SREF && (b <= sp || b >= stackTop)) || b->type != SV_LONG) goto plainSref;
    delta = ip[9] == OP_ADD ? b->w1 : 0u - b->w1;
    words = 11;
  }
  const CellParts v = AddToLong(*item, delta);
  PutCell(*item, v);
  PutCell(*sp, v);
  ip += words;
  NEXT_KEPT();
}
pushLoadAref : {
  const ScriptValue* cell = fp + ip[1];
  if (cell < sp || cell >= stackTop || sp <= stackLimit || sp > fp) goto plainPnil;
  const ScriptValue* item = FastItem(*sp, *cell);
  if (item == nullptr) goto plainPnil;
  *sp = *item;
  ip += 3;
  NEXT_KEPT();
}
// SREF a, PNIL, SREF|LREF i, AREF: item i of the array in slot a, into the
// top. An index slot at or below the top (which holds the array by then) and
// anything FastItem leaves to the general path run the single instructions,
// as does a pop that would cross the frame.
slotItem : {
  const ScriptValue* array = fp + ip[0];
  const ScriptValue* at = ip[2] == OP_SREF ? fp + ip[3] : &literals->items[ip[3]];
  if (array < sp || array >= stackTop || sp <= stackLimit || sp > fp ||
      (ip[2] == OP_SREF && (at <= sp || at >= stackTop)))
    goto plainSref;
  const ScriptValue* item = FastItem(*array, *at);
  if (item == nullptr) goto plainSref;
  *sp = *item;
  ip += 5;
  NEXT_KEPT();
}
// The same before SSET j (t = a[i]): the item goes to both cells at once
// where the slot is live.
slotItemSet : {
  ScriptValue* const target = fp + ip[6];
  if (target < sp || target >= stackTop) goto slotItem;
  const ScriptValue* array = fp + ip[0];
  const ScriptValue* at = ip[2] == OP_SREF ? fp + ip[3] : &literals->items[ip[3]];
  if (array < sp || array >= stackTop || sp <= stackLimit || sp > fp ||
      (ip[2] == OP_SREF && (at <= sp || at >= stackTop)))
    goto plainSref;
  const ScriptValue* item = FastItem(*array, *at);
  if (item == nullptr) goto plainSref;
  const CellBits v = LoadCell(*item);
  PutCell(*sp, v);
  PutCell(*target, v);
  ip += 7;
  NEXT_KEPT();
}
// PNIL, SREF a, PNIL, SREF|LREF i, AREF: the same item pushed.
pushItem : {
  const ScriptValue* array = fp + ip[1];
  const ScriptValue* at = ip[3] == OP_SREF ? fp + ip[4] : &literals->items[ip[4]];
  if (array < sp || array >= stackTop || sp <= stackLimit + 1 || sp > fp ||
      (ip[3] == OP_SREF && (at < sp || at >= stackTop)))
    goto plainPnil;
  const ScriptValue* item = FastItem(*array, *at);
  if (item == nullptr) goto plainPnil;
  sp[-1] = *item;
  --sp;
  ip += 6;
  NEXT();
}
// The same before ASET into an item within an array (b[k] = a[i]): stored
// there and into the array's cell, which becomes the top, as ASET leaves them.
pushItemAset : {
  ScriptValue* const target = sp + 1 <= fp ? FastItem(sp[1], sp[0]) : nullptr;
  if (target == nullptr) goto pushItem;
  const ScriptValue* array = fp + ip[1];
  const ScriptValue* at = ip[3] == OP_SREF ? fp + ip[4] : &literals->items[ip[4]];
  if (array < sp || array >= stackTop || sp <= stackLimit + 1 || sp > fp ||
      (ip[3] == OP_SREF && (at < sp || at >= stackTop)))
    goto plainPnil;
  const ScriptValue* item = FastItem(*array, *at);
  if (item == nullptr) goto plainPnil;
  const CellBits v = LoadCell(*item);
  PutCell(*target, v);
  PutCell(sp[1], v);
  ++sp;
  ip += 7;
  NEXT();
}
// SREF a, PNIL, SREF b, PNIL, SREF|LREF c, ADD or SUB, AREF: the item at the
// sum or difference of two longs (wrapped as the single ADD and SUB wrap).
#define SLOT_ITEM_OP(index)                                                                          \
  slotItemOp##index : {                                                                              \
    const ScriptValue* array = fp + ip[0];                                                           \
    const ScriptValue* left = fp + ip[3];                                                            \
    const ScriptValue* right = ip[5] == OP_SREF ? fp + ip[6] : &literals->items[ip[6]];              \
    if (array < sp || array >= stackTop || left <= sp || left >= stackTop || sp <= stackLimit + 1 ||  \
        sp > fp || (ip[5] == OP_SREF && (right <= sp || right >= stackTop)) || !LongPair2(*left, *right)) \
      goto plainSref;                                                                                \
    const ScriptValue* item = ArrayItem(*array, index == 0 ? left->w1 + right->w1 : left->w1 - right->w1); \
    if (item == nullptr) goto plainSref;                                                             \
    *sp = *item;                                                                                     \
    ip += 9;                                                                                         \
    NEXT_KEPT();                                                                                     \
  }
SLOT_ITEM_OP(0)
SLOT_ITEM_OP(1)
#undef SLOT_ITEM_OP
// PNIL, SREF|LREF b, ADD or SUB, AREF: the long on the top and b give the
// index of the array below it, whose cell takes the item.
#define PUSH_OP_AREF(index)                                                                          \
  pushOpAref##index : {                                                                              \
    const ScriptValue* right = stepOperand(ip);                                                      \
    if (sp->type != SV_LONG || right == nullptr || sp >= fp) goto plainPnil;                         \
    const ScriptValue* item = ArrayItem(sp[1], index == 0 ? sp->w1 + right->w1 : sp->w1 - right->w1); \
    if (item == nullptr) goto plainPnil;                                                             \
    sp[1] = *item;                                                                                   \
    ++sp;                                                                                            \
    ip += 4;                                                                                         \
    NEXT();                                                                                          \
  }
PUSH_OP_AREF(0)
PUSH_OP_AREF(1)
#undef PUSH_OP_AREF
// A float just computed for the top, held in chain (its cell's words 2 and 3
// in chainHigh) rather than stored, with ip at the next word: the steps after
// it that take the top as their left operand go on with the register, and
// the cell is stored once where the chain ends (a slot or member stored, a
// branch, or any step it does not take). Each step taken checks first what
// its single instructions would (room for the push, slots within the live
// cells, numbers, no division by zero, a frame to pop into) and raises
// nothing; where a check fails the chain ends there and the step runs as
// usual, so errors and lines stay those of the single instructions. A BREAK
// ends it too (its kinds are the lined ones).
floatChain : {
  // Locals of this block, which the compiler keeps in registers across the
  // steps of a chain (a variable that a step reached through a label table
  // reads would be live everywhere in the loop, and live in memory). The
  // steps go by a switch for the same reason.
  float kept = chain;
  uint64_t keptHigh = chainHigh;
  // The view stays for the whole chain (no call or collection inside), so
  // its kinds are read through a local rather than the member each step.
  const uintptr_t chainKinds = runView != nullptr ? runView->kindBias : 0;
  // Without a view (the test hook on) no word has a kind to go on by.
  if (runView == nullptr) goto chainEnd;
#define CHAIN_KIND(p) (*reinterpret_cast<const uint8_t*>(chainKinds + (reinterpret_cast<uintptr_t>(p) >> 1)))
  for (;;) {
    float a, b;
    // PNIL, SREF|LREF b, op: b's value, or the kept one's where b is the top.
#define CHAIN_OPERAND(at)                                                  \
  do {                                                                     \
    const ScriptValue* right_ = loadOperand((at), sp);                     \
    if (right_ == nullptr || sp <= stackLimit) goto chainEnd;              \
    if (right_ == sp)                                                      \
      b = kept;                                                            \
    else if (!NumberAsFloat(*right_, b))                                   \
      goto chainEnd;                                                       \
  } while (0)
// The two cells on the top, the kept one the right one: the left one's
// value (a), and its words 2 and 3 for the result; the pop has a frame.
#define CHAIN_STACK()                                                      \
  do {                                                                     \
    if (sp + 1 > fp || !NumberAsFloat(sp[1], a)) goto chainEnd;            \
    keptHigh = HighWords(sp[1]);                                           \
    ++sp;                                                                  \
    ip += 1;                                                               \
  } while (0)
    // By the kind itself, every value a case or the end: no range test.
    switch (CHAIN_KIND(ip)) {
      case STEP_PUSH_OP:
        CHAIN_OPERAND(ip + 1);
        kept = kept + b;
        ip += 4;
        continue;
      case STEP_PUSH_OP + 1:
        CHAIN_OPERAND(ip + 1);
        kept = kept - b;
        ip += 4;
        continue;
      case STEP_PUSH_OP + 2:
        CHAIN_OPERAND(ip + 1);
        kept = kept * b;
        ip += 4;
        continue;
      case STEP_PUSH_DIV:
        CHAIN_OPERAND(ip + 1);
        if (b == 0.0f) goto chainEnd;
        kept = kept / b;
        ip += 4;
        continue;
      case STEP_STACK_ADD:
        CHAIN_STACK();
        kept = a + kept;
        continue;
      case STEP_STACK_ADD + 1:
        CHAIN_STACK();
        kept = a - kept;
        continue;
      case STEP_MUL:
        CHAIN_STACK();
        kept = a * kept;
        continue;
      case STEP_DSET + 2:  // DIV
        if (kept == 0.0f) goto chainEnd;
        CHAIN_STACK();
        kept = a / kept;
        continue;
      case STEP_PUSH_LOAD_OP:
      case STEP_PUSH_LOAD_OP + 1:
      case STEP_PUSH_LOAD_OP + 2: {
        // PNIL, SREF a, PNIL, SREF|LREF c, op: a new operand computed above
        // the kept one's cell, which is stored now and becomes its left one.
        const ScriptValue* left = fp + ip[2];
        const ScriptValue* right = loadOperand(ip + 4, sp);
        if (left < sp || left >= stackTop || right == nullptr || sp <= stackLimit + 1) goto chainEnd;
        if (left == sp)
          a = kept;
        else if (!NumberAsFloat(*left, a))
          goto chainEnd;
        if (right == sp)
          b = kept;
        else if (!NumberAsFloat(*right, b) || (right->type == SV_LONG && left != sp && left->type == SV_LONG))
          goto chainEnd;  // two longs: the long step's
        const uint8_t kind = CHAIN_KIND(ip);
        const uint64_t high = left == sp ? keptHigh : HighWords(*left);
        PutFloat(*sp, kept, keptHigh);
        kept = kind == STEP_PUSH_LOAD_OP ? a + b : kind == STEP_PUSH_LOAD_OP + 1 ? a - b : a * b;
        keptHigh = high;
        --sp;
        ip += 7;
        continue;
      }
#define CHAIN_TEST(index)                                                  \
  case STEP_PUSH_TEST + index: {                                           \
    /* PNIL, SREF|LREF b, a comparison, BRT|BRF o (its target within the   \
       code): the answer a long with the kept one's words 2 and 3. */       \
    CHAIN_OPERAND(ip + 1);                                                 \
    const bool result = FloatRelation<index>(kept, b);                     \
    PutLong(*sp, result, keptHigh);                                        \
    ip += 4;                                                               \
    ip += result == (ip[0] == OP_BRT) ? 1 + ip[1] : 2;                     \
    STOP_CHECK();                                                       \
    NEXT();                                                                \
  }
      CHAIN_TEST(0)
      CHAIN_TEST(1)
      CHAIN_TEST(2)
      CHAIN_TEST(3)
      CHAIN_TEST(4)
      CHAIN_TEST(5)
#undef CHAIN_TEST
      case STEP_STORE: {  // SSET k
        ScriptValue* target = fp + ip[1];
        if (target < sp || target >= stackTop) goto chainEnd;
        PutFloat(*sp, kept, keptHigh);
        PutFloat(*target, kept, keptHigh);
        ip += 2;
        NEXT();
      }
      case STEP_DSET:
      case STEP_DSET + 1: {
        // DSET or DSET_IN id of a member its slot found for the object's
        // class before (as DSET's own first way): the value goes to the
        // member and to the object's cell, which becomes the top.
        const ScriptCodeView* view = runView;
        ScriptMemberSlot* remember = view != nullptr ? MemberSlotAt(view, ip) : nullptr;
        if (remember == nullptr || sp[1].type != SV_OBJECT || sp + 1 > fp) goto chainEnd;
        auto* block = static_cast<ScriptObjectBlock*>(ScriptAddress(sp[1].w1));
        if (remember->cls != block->classValue.w1 || remember->epoch != state->heap.lookupEpoch ||
            uint32_t(remember->index) >= block->classValue.w2)
          goto chainEnd;
        PutFloat(block->members[remember->index], kept, keptHigh);
        PutFloat(sp[1], kept, keptHigh);
        ++sp;
        ip += 2;
        NEXT();
      }
      case STEP_MEMBER_STORE: {  // MSET m
        ScriptValue* target = memberCell(ip[1]);
        if (target == nullptr) goto chainEnd;
        PutFloat(*sp, kept, keptHigh);
        PutFloat(*target, kept, keptHigh);
        ip += 2;
        NEXT();
      }
      // Every other kind named, so that the jump table covers all 256 and
      // the kind needs no range test (the ranges lie between the cases above
      // in this order).
      static_assert(STEP_PUSH_OP + 3 <= STEP_PUSH_TEST && STEP_PUSH_TEST + 6 <= STEP_PUSH_LOAD_OP &&
                    STEP_PUSH_LOAD_OP + 3 <= STEP_PUSH_DIV && STEP_PUSH_DIV < STEP_STORE &&
                    STEP_STORE < STEP_STACK_ADD && STEP_STACK_ADD + 2 == STEP_MUL && STEP_MUL < STEP_DSET &&
                    STEP_DSET + 3 <= STEP_MEMBER_STORE && STEP_MEMBER_STORE < 255);
      case 0 ... STEP_PUSH_OP - 1:
      case STEP_PUSH_OP + 3 ... STEP_PUSH_TEST - 1:
      case STEP_PUSH_TEST + 6 ... STEP_PUSH_LOAD_OP - 1:
      case STEP_PUSH_LOAD_OP + 3 ... STEP_PUSH_DIV - 1:
      case STEP_PUSH_DIV + 1 ... STEP_STORE - 1:
      case STEP_STORE + 1 ... STEP_STACK_ADD - 1:
      case STEP_MUL + 1 ... STEP_DSET - 1:
      case STEP_DSET + 3 ... STEP_MEMBER_STORE - 1:
      case STEP_MEMBER_STORE + 1 ... 255:
        goto chainEnd;
      default:
        __builtin_unreachable();
    }
#undef CHAIN_OPERAND
#undef CHAIN_STACK
#undef CHAIN_KIND
  }
chainEnd:
  PutFloat(*sp, kept, keptHigh);
  NEXT();
}
#endif
badPc:
  RaiseScriptError(engine, SCRIPT_ERR_PCODE, 0);
badOp:
  RaiseScriptError(engine, SCRIPT_ERR_PCODE, op);
#undef TARGET
#undef DISPATCH
#undef FUSE
#undef NEXT
#undef INLINE
#undef KIND
#undef STEP_AT
#undef RELOAD
#undef CALL_VALUE
#undef FAST_CALL
#undef FAST_METHOD_CALL
#undef ENTER_VIEW
#undef WRITE_LINKS
#undef TAKE_VIEW
#undef CLEAR_LOCALS
#undef ENTER
#undef STEP_COLLECT
#undef STOP_CHECK
}

#undef STEP_CELL

}  // namespace vorlan
