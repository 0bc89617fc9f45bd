// String and byte functions of the built-in library. Each string function has
// a byte twin; none changes a length, and every position is clamped to the
// block so nothing reads or writes outside it.
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "script/script_interface.h"
#include "script/script_native.h"
#include "script/script_space.h"

namespace vorlan {

namespace {

struct Blob {
  uint8_t* data;
  int32_t length;
};

// A string's text as a comparison reads it: up to its length, so nothing
// need be terminated. The text runs on past the block's declared array, so it
// is addressed as memory.
inline Blob TextOf(const ScriptValue& v) {
  if (v.w1 == 0) return {nullptr, 0};
  auto* string = static_cast<ScriptStringBlock*>(ScriptAddress(v.w1));
  return {reinterpret_cast<uint8_t*>(string) + offsetof(ScriptStringBlock, text), string->length};
}

// Of a string or bytes value (the callers checked which); a null block has no
// data. A string comes terminated, as GetString leaves it.
inline Blob BlobOf(const ScriptValue& v) {
  if (v.w1 == 0) return {nullptr, 0};
  if (v.type == SV_STRING) {
    const Blob text = TextOf(v);
    text.data[text.length] = 0;
    return text;
  }
  auto* bytes = static_cast<ScriptBytesBlock*>(ScriptAddress(v.w1));
  return {reinterpret_cast<uint8_t*>(bytes) + offsetof(ScriptBytesBlock, data), bytes->length};
}

// The same for a value whose bytes the caller changes: a string's text is no
// longer known to be a literal's.
Blob TargetOf(const ScriptValue& v) {
  if (v.type == SV_STRING && v.w1 != 0) static_cast<ScriptStringBlock*>(ScriptAddress(v.w1))->header.textTag = 0;
  return BlobOf(v);
}

// The position of the first differing byte of two words read from memory.
template <typename Word>
int32_t FirstByte(Word x, Word y) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(x ^ y) / 8;
  return std::countl_zero(x ^ y) / 8;
}

// The first differing position of the words of a and b at `at`, or -1.
template <typename Word>
int32_t WordDifference(const uint8_t* a, const uint8_t* b, int32_t at) {
  Word x;
  Word y;
  std::memcpy(&x, a + at, sizeof x);
  std::memcpy(&y, b + at, sizeof y);
  return x == y ? -1 : at + FirstByte(x, y);
}

// The first position below n where a and b differ, or n. Whole words while
// they agree, the differing byte found from their difference; a tail shorter
// than a word is read as the last word, overlapping bytes known equal, so
// no text is read byte by byte unless it is shorter than four.
__attribute__((always_inline)) inline int32_t FirstDifference(const uint8_t* a, const uint8_t* b, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    auto differs = [&](int32_t at) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
      const auto same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
      return same == 0xFFFFu ? -1 : at + std::countr_zero(~same);
    };
    for (; i + 16 <= n; i += 16)
      if (const int32_t d = differs(i); d >= 0) return d;
    const int32_t d = i == n ? -1 : differs(n - 16);
    return d >= 0 ? d : n;
  }
#endif
  if (n >= 8) {
    auto differs = [&](int32_t at) { return WordDifference<uint64_t>(a, b, at); };
    for (; i + 8 <= n; i += 8)
      if (const int32_t d = differs(i); d >= 0) return d;
    const int32_t d = i == n ? -1 : differs(n - 8);
    return d >= 0 ? d : n;
  }
  if (n >= 4) {
    auto differs = [&](int32_t at) { return WordDifference<uint32_t>(a, b, at); };
    int32_t d = differs(0);
    if (d < 0 && n > 4) d = differs(n - 4);
    return d >= 0 ? d : n;
  }
  // One to three bytes: the first, middle and last together cover them all.
  if (n > 0 && (a[0] | a[n / 2] << 8 | a[n - 1] << 16) == (b[0] | b[n / 2] << 8 | b[n - 1] << 16)) return n;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Whether n bytes at a and b agree, where only that is asked: whole vectors
// with no position kept, the tail read as the last (overlapping) vector.
__attribute__((always_inline)) inline bool SameBytes(const uint8_t* a, const uint8_t* b, int32_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    auto differ = [&](int32_t at) {
      return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at)));
    };
    // The first and the last vector cover texts of up to 32 bytes.
    __m128i any = _mm_or_si128(differ(0), differ(n - 16));
    for (int32_t i = 16; i + 16 < n; i += 16) any = _mm_or_si128(any, differ(i));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
  }
#endif
  return FirstDifference(a, b, n) == n;
}

int64_t Clamp(int64_t v, int64_t low, int64_t high) { return v < low ? low : v > high ? high : v; }

// Positions: numbers for strings, longs only for the byte twins that demand it.
int32_t Position(NativeCall& c, int32_t i, int32_t kind, bool longOnly) {
  if (kind == SV_BYTES && longOnly) c.Type(i, SV_LONG);
  return c.Number(i);
}

// The bytes of a string or bytes value (the callers checked which) as a copy
// reads them: a string is left unterminated, since only its length counts.
inline Blob DataOf(const ScriptValue& v) {
  if (v.type == SV_STRING) return TextOf(v);
  if (v.w1 == 0) return {nullptr, 0};
  auto* bytes = static_cast<ScriptBytesBlock*>(ScriptAddress(v.w1));
  return {reinterpret_cast<uint8_t*>(bytes) + offsetof(ScriptBytesBlock, data), bytes->length};
}

// filled: the caller copies every byte of the new text at once. The cell is
// written here, the block being new and never null.
inline ScriptValue NewBlob(ScriptHeap& heap, int32_t kind, int64_t length, bool filled = false) {
  ScriptValue r{};
  r.type = kind;
  if (kind == SV_STRING)
    r.w1 = ScriptOffset(heap.NewString(length, filled));
  else
    r.w1 = ScriptOffset(heap.NewBytes(length, filled));
  return r;
}

// n bytes, from one to two words, as the first and the last word (they overlap
// where n is less than two words).
template <typename Word>
__attribute__((always_inline)) inline void CopyEnds(uint8_t* to, const uint8_t* from, size_t n) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// n bytes between two blocks: a word or two read and written whole where the
// text is short (most are), the library's copy otherwise.
__attribute__((always_inline)) inline void CopyBytes(uint8_t* to, const uint8_t* from, size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    CopyEnds<uint64_t>(to, from, n);
  } else if (n >= 4) {
    CopyEnds<uint32_t>(to, from, n);
  } else if (n > 0) {
    // One to three bytes: the first, middle and last cover them all.
    const uint8_t a = from[0];
    const uint8_t b = from[n / 2];
    const uint8_t z = from[n - 1];
    to[0] = a;
    to[n / 2] = b;
    to[n - 1] = z;
  }
}

template <int32_t Kind>
void Insert(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(3);
  c.Type(0, Kind);
  c.Type(1, Kind);
  int64_t at = Clamp(Position(c, 2, Kind, true), 0, INT32_MAX);
  Blob to = TargetOf(c.Arg(0));
  Blob from = BlobOf(c.Arg(1));
  if (at < to.length) {
    int64_t n = from.length < to.length - at ? from.length : to.length - at;
    std::memmove(to.data + at, from.data, size_t(n));
  }
  c.Return(c.Arg(0));
}

template <int32_t Kind>
void Set(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(4);
  c.Type(0, Kind);
  int32_t ch = c.Number(1);
  int64_t start = c.Number(2);
  int64_t end = start + c.Number(3);
  Blob b = TargetOf(c.Arg(0));
  start = Clamp(start, 0, b.length);
  end = Clamp(end, 0, b.length);
  if (end > start) std::memset(b.data + start, ch & 0xFF, size_t(end - start));
  c.Return(c.Arg(0));
}

// The general form: every argument checked (the checks raise), any number
// taken as a whole number, any length of result.
template <int32_t Kind>
[[gnu::noinline]] void MidChecked(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ScriptValue* const top = *sp;  // text, start and count at 2, 1 and 0; the result at 3
  NativeCall c(e, sp, argc);
  c.Count(3);
  c.Type(0, Kind);
  int64_t start = c.Number(1);
  int64_t end = start + c.Number(2);
  const int32_t length = LengthOf(top[2]);
  if (start < 0) start = 0;
  if (end < 0) end = 0;
  if (end >= length) end = length - 1;
  if (start >= length || end < start) {
    top[3] = ScriptValue{};
  } else {
    // The text is read after the allocation, which may move it.
    top[3] = NewBlob(e->state->heap, Kind, end - start + 1, true);
    CopyBytes(DataOf(top[3]).data, DataOf(top[2]).data + start, size_t(end - start + 1));
  }
  *sp = top + 3;
}

// The common call (a text and two longs, a short result where the heap's
// current chunk has room) is read straight from the stack, which never moves,
// and makes no call; anything else goes the general way, whose answer is the same.
template <int32_t Kind>
void Mid(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ScriptValue* const top = *sp;
  if (argc != 3 || top[2].type != Kind || top[1].type != SV_LONG || top[0].type != SV_LONG)
    return MidChecked<Kind>(e, sp, argc);
  int64_t start = static_cast<int32_t>(top[1].w1);
  int64_t end = start + static_cast<int32_t>(top[0].w1);
  const Blob text = DataOf(top[2]);
  if (start < 0) start = 0;
  if (end < 0) end = 0;
  if (end >= text.length) end = text.length - 1;
  if (start >= text.length || end < start) {
    top[3] = ScriptValue{};
    *sp = top + 3;
    return;
  }
  const uint64_t n = uint64_t(end - start + 1);
  constexpr uint64_t kHeader = Kind == SV_STRING ? kStringBlockBytes : kBytesBlockBytes;
  ScriptHeapBlock* block = e->state->heap.AllocSmall(Kind, kHeader + n);
  if (block == nullptr) return MidChecked<Kind>(e, sp, argc);
  // Nothing moved: no collection ran.
  static_assert(offsetof(ScriptStringBlock, length) == offsetof(ScriptBytesBlock, length) &&
                offsetof(ScriptStringBlock, text) == offsetof(ScriptBytesBlock, data));
  auto* made = reinterpret_cast<ScriptStringBlock*>(block);
  made->length = static_cast<int32_t>(n);
  CopyBytes(reinterpret_cast<uint8_t*>(made) + offsetof(ScriptStringBlock, text), text.data + start, size_t(n));
  ScriptValue r{};
  r.type = Kind;
  r.w1 = ScriptOffset(made);
  top[3] = r;
  *sp = top + 3;
}

template <int32_t Kind>
void Add(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  int64_t total = 0;
  for (int32_t i = 0; i < argc; ++i) {
    c.Type(i, Kind);
    total += LengthOf(c.Arg(i));
  }
  c.Result() = NewBlob(c.Heap(), Kind, total, true);
  uint8_t* to = DataOf(c.Result()).data;
  for (int32_t i = 0; i < argc; ++i) {
    Blob part = DataOf(c.Arg(i));  // read after the allocation
    CopyBytes(to, part.data, size_t(part.length));
    to += part.length;
  }
  c.Done();
}

template <int32_t Kind>
void Find(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.CountBetween(2, 3);
  c.Type(0, Kind);
  c.Type(1, Kind);
  int64_t start = argc == 3 ? Clamp(Position(c, 2, Kind, true), 0, INT32_MAX) : 0;
  Blob text = BlobOf(c.Arg(0));
  Blob pattern = BlobOf(c.Arg(1));
  if (text.length == 0 || pattern.length == 0 || pattern.length > text.length) return c.ReturnLong(-1);
  for (int64_t p = start; p + pattern.length <= text.length; ++p)
    if (std::memcmp(text.data + p, pattern.data, size_t(pattern.length)) == 0) return c.ReturnLong(int32_t(p));
  c.ReturnLong(-1);
}

void FindChar(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ScriptValue* const top = *sp;  // text, character and start from argc - 1 down; the result at argc
  int32_t ch;
  int64_t start = 0;
  if (argc == 3 && top[2].type == SV_STRING && top[1].type == SV_LONG && top[0].type == SV_LONG) {
    ch = static_cast<int32_t>(top[1].w1);
    start = static_cast<int32_t>(top[0].w1);
    if (start < 0) start = 0;
  } else {
    NativeCall c(e, sp, argc);
    c.CountBetween(2, 3);
    c.Type(0, SV_STRING);
    ch = c.Number(1);
    if (argc == 3) start = Clamp(c.Number(2), 0, INT32_MAX);
  }
  const Blob text = TextOf(top[argc - 1]);
  int32_t found = -1;
  // A byte matches where its signed value is ch: no byte matches a ch outside
  // the signed byte's range.
  if (ch >= -128 && ch <= 127 && start < text.length) {
    const void* at = std::memchr(text.data + start, static_cast<uint8_t>(ch), size_t(text.length - start));
    if (at != nullptr) found = int32_t(static_cast<const uint8_t*>(at) - text.data);
  }
  top[argc] = ScriptValue{};
  top[argc].SetLong(found);
  *sp = top + argc;
}

// strcmp's answer: the first differing byte's difference, or the longer
// text's next byte where one text begins the other.
// Inline: the in-place form runs it for every comparison in a loop.
__attribute__((always_inline)) inline int32_t Difference(const ScriptValue& first, const ScriptValue& second) {
  if (first.w1 == second.w1) return 0;  // one block
  const Blob a = TextOf(first);
  const Blob b = TextOf(second);
  const int32_t n = a.length < b.length ? a.length : b.length;
  const int32_t i = FirstDifference(a.data, b.data, n);
  if (i < n) return int32_t(a.data[i]) - int32_t(b.data[i]);
  if (a.length > b.length) return a.data[n];
  if (b.length > a.length) return -int32_t(b.data[n]);
  return 0;
}

[[gnu::noinline]] void CompareChecked(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(2);
  c.Type(0, SV_STRING);
  c.Type(1, SV_STRING);
  c.ReturnLong(Difference(c.Arg(0), c.Arg(1)));
}

// Two strings read straight from the stack; anything else is checked (and raises).
void Compare(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ScriptValue* const top = *sp;
  if (argc != 2 || top[1].type != SV_STRING || top[0].type != SV_STRING) return CompareChecked(e, sp, argc);
  const int32_t difference = Difference(top[1], top[0]);
  ScriptValue r{};
  r.SetLong(difference);
  top[2] = r;
  *sp = top + 2;
}

// Two strings compared where the call's arguments lie; anything else is left
// to Compare, which raises.
int64_t CompareInPlace(const ScriptValue& first, const ScriptValue& second) {
  if (first.type != SV_STRING || second.type != SV_STRING) return kScriptInPlaceRefused;
  return Difference(first, second);
}

// The same asked only for equality: tagged texts and texts of two lengths
// are answered without a byte read.
int64_t SameInPlace(const ScriptValue& first, const ScriptValue& second) {
  if (first.type != SV_STRING || second.type != SV_STRING) return kScriptInPlaceRefused;
  const uint32_t x = first.w1;
  const uint32_t y = second.w1;
  // No block (offset 0) reads as an empty block with no tag: the empty text.
  const auto* a = static_cast<const ScriptStringBlock*>(ScriptAddress(x));
  const auto* b = static_cast<const ScriptStringBlock*>(ScriptAddress(y));
  // Two untouched literals: one tag for each text (16 bits each, so the
  // product is zero only where one is).
  const uint32_t s = a->header.textTag;
  const uint32_t t = b->header.textTag;
  if (s * t != 0) return s ^ t;
  if (a->length != b->length) return 1;
  const auto* p = reinterpret_cast<const uint8_t*>(a) + offsetof(ScriptStringBlock, text);
  const auto* q = reinterpret_cast<const uint8_t*>(b) + offsetof(ScriptStringBlock, text);
  if constexpr (std::endian::native == std::endian::little) {
    // Every block has room for four bytes of text: a shorter text is one
    // word read with the bytes past its end masked off.
    if (a->length < 4) {
      static_assert(kStringBlockBytes - offsetof(ScriptStringBlock, text) >= 4);
      uint32_t x;
      uint32_t y;
      std::memcpy(&x, p, sizeof x);
      std::memcpy(&y, q, sizeof y);
      return ((x ^ y) & uint32_t((uint64_t(1) << (8 * a->length)) - 1)) != 0;
    }
  }
  if (p == q) return 0;  // one block
  return !SameBytes(p, q, a->length);
}

}  // namespace

int32_t RegisterScriptTextFunctions(ScriptEngine* engine) {
  const ScriptFunctionRow functions[] = {
      {"strins", Insert<SV_STRING>}, {"strmid", Mid<SV_STRING>},  {"stradd", Add<SV_STRING>},
      {"strset", Set<SV_STRING>},    {"strstr", Find<SV_STRING>}, {"strchr", FindChar},
      {"strcmp", Compare},           {"memins", Insert<SV_BYTES>}, {"memset", Set<SV_BYTES>},
      {"memmid", Mid<SV_BYTES>},     {"memadd", Add<SV_BYTES>},   {"memmem", Find<SV_BYTES>},
  };
  SetScriptInPlaceForm(Compare, CompareInPlace, SameInPlace);
  return RegisterScriptFunctions(engine, functions);
}

}  // namespace vorlan
