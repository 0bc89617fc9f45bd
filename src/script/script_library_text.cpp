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

// Of a string or bytes value (the callers checked which); a null block has no data.
Blob BlobOf(const ScriptValue& v) {
  if (v.w1 == 0) return {nullptr, 0};
  if (v.type == SV_STRING) {
    auto* string = static_cast<ScriptStringBlock*>(ScriptAddress(v.w1));
    // The text runs on past the block's declared array: address it as memory,
    // terminated as GetString leaves it.
    uint8_t* text = reinterpret_cast<uint8_t*>(string) + offsetof(ScriptStringBlock, text);
    text[string->length] = 0;
    return {text, string->length};
  }
  auto* bytes = static_cast<ScriptBytesBlock*>(ScriptAddress(v.w1));
  return {reinterpret_cast<uint8_t*>(bytes) + offsetof(ScriptBytesBlock, data), bytes->length};
}

// A string's text as a comparison reads it: up to its length, so nothing
// need be terminated.
inline Blob TextOf(const ScriptValue& v) {
  if (v.w1 == 0) return {nullptr, 0};
  auto* string = static_cast<ScriptStringBlock*>(ScriptAddress(v.w1));
  return {reinterpret_cast<uint8_t*>(string) + offsetof(ScriptStringBlock, text), string->length};
}

// The first position below n where a and b differ, or n; sixteen bytes a
// test while they agree, and the differing byte found from the mask.
int32_t FirstDifference(const uint8_t* a, const uint8_t* b, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const auto same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    if (same != 0xFFFFu) return i + std::countr_zero(~same);
  }
#endif
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

int64_t Clamp(int64_t v, int64_t low, int64_t high) { return v < low ? low : v > high ? high : v; }

// Positions: numbers for strings, longs only for the byte twins that demand it.
int32_t Position(NativeCall& c, int32_t i, int32_t kind, bool longOnly) {
  if (kind == SV_BYTES && longOnly) c.Type(i, SV_LONG);
  return c.Number(i);
}

// filled: the caller copies every byte of the new text at once.
ScriptValue NewBlob(NativeCall& c, int32_t kind, int64_t length, bool filled = false) {
  ScriptValue r{};
  if (kind == SV_STRING)
    r.SetString(c.Heap().NewString(length, filled));
  else
    r.SetBytes(c.Heap().NewBytes(length, filled));
  return r;
}

template <int32_t Kind>
void Insert(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(3);
  c.Type(0, Kind);
  c.Type(1, Kind);
  int64_t at = Clamp(Position(c, 2, Kind, true), 0, INT32_MAX);
  Blob to = BlobOf(c.Arg(0));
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
  Blob b = BlobOf(c.Arg(0));
  start = Clamp(start, 0, b.length);
  end = Clamp(end, 0, b.length);
  if (end > start) std::memset(b.data + start, ch & 0xFF, size_t(end - start));
  c.Return(c.Arg(0));
}

template <int32_t Kind>
void Mid(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(3);
  c.Type(0, Kind);
  int64_t start = c.Number(1);
  int64_t end = start + c.Number(2);
  int32_t length = c.Arg(0).GetLength();
  if (start < 0) start = 0;
  if (end < 0) end = 0;
  if (end >= length) end = length - 1;
  if (start >= length || end < start) return c.ReturnNil();
  c.Result() = NewBlob(c, Kind, end - start + 1);
  std::memcpy(BlobOf(c.Result()).data, BlobOf(c.Arg(0)).data + start, size_t(end - start + 1));
  c.Done();
}

template <int32_t Kind>
void Add(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  int64_t total = 0;
  for (int32_t i = 0; i < argc; ++i) {
    c.Type(i, Kind);
    total += c.Arg(i).GetLength();
  }
  c.Result() = NewBlob(c, Kind, total, true);
  uint8_t* to = BlobOf(c.Result()).data;
  for (int32_t i = 0; i < argc; ++i) {
    Blob part = BlobOf(c.Arg(i));  // read after the allocation
    std::memcpy(to, part.data, size_t(part.length));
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
  NativeCall c(e, sp, argc);
  c.CountBetween(2, 3);
  c.Type(0, SV_STRING);
  int32_t ch = c.Number(1);
  int64_t start = argc == 3 ? Clamp(c.Number(2), 0, INT32_MAX) : 0;
  Blob text = BlobOf(c.Arg(0));
  for (int64_t p = start; p < text.length; ++p)
    if (static_cast<int8_t>(text.data[p]) == ch) return c.ReturnLong(int32_t(p));
  c.ReturnLong(-1);
}

void Compare(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(2);
  c.Type(0, SV_STRING);
  c.Type(1, SV_STRING);
  const Blob a = TextOf(c.Arg(0));
  const Blob b = TextOf(c.Arg(1));
  const int32_t n = a.length < b.length ? a.length : b.length;
  const int32_t i = FirstDifference(a.data, b.data, n);
  if (i < n) return c.ReturnLong(int32_t(a.data[i]) - int32_t(b.data[i]));
  if (a.length > b.length) return c.ReturnLong(a.data[n]);
  if (b.length > a.length) return c.ReturnLong(-int32_t(b.data[n]));
  c.ReturnLong(0);
}

}  // namespace

int32_t RegisterScriptTextFunctions(ScriptEngine* engine) {
  const ScriptFunctionRow functions[] = {
      {"strins", Insert<SV_STRING>}, {"strmid", Mid<SV_STRING>},  {"stradd", Add<SV_STRING>},
      {"strset", Set<SV_STRING>},    {"strstr", Find<SV_STRING>}, {"strchr", FindChar},
      {"strcmp", Compare},           {"memins", Insert<SV_BYTES>}, {"memset", Set<SV_BYTES>},
      {"memmid", Mid<SV_BYTES>},     {"memadd", Add<SV_BYTES>},   {"memmem", Find<SV_BYTES>},
  };
  return RegisterScriptFunctions(engine, functions);
}

}  // namespace vorlan
