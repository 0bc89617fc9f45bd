// Number functions of the built-in library: abs, formula evaluation,
// character classes and packing numbers into byte buffers in either order.
#include <cmath>
#include <cstring>

#include "platform/math/formula_parser.h"
#include "script/script_interface.h"
#include "script/script_native.h"

namespace vorlan {

namespace {

// Characters of a text that the formula evaluator is given.
constexpr int32_t kFormulaChars = 511;

void Abs(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(1);
  const ScriptValue& v = c.Arg(0);
  // Negating as unsigned keeps the lowest long well defined: 0u - 0x80000000 is 0x80000000 again,
  // so INT32_MIN answers itself.
  if (v.type == SV_LONG) return c.ReturnLong(static_cast<int32_t>(v.w1 & 0x80000000u ? 0u - v.w1 : v.w1));
  if (v.type == SV_FLOAT) return c.ReturnFloat(std::fabs(v.FloatAt(1)));
  // A value of another type answers 0 instead of raising an error.
  c.ReturnLong(0);
}

void Evaluate(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  // Two arguments are measured against 3, because a start needs its count, and so raise "too few";
  // four or more are measured against 1 and raise "too many".
  if (argc != 1 && argc != 3) RaiseScriptArgCountError(e, argc, argc < 3 ? 3 : 1);
  c.Type(0, SV_STRING);
  int64_t length = c.Arg(0).GetLength();
  int64_t start = 0;
  int64_t count = length;
  if (argc == 3) {
    start = c.Number(1);
    count = c.Number(2);
    // A start equal to the length passes and leaves an empty text. For "12" a start of 2 is
    // accepted and 3 answers nil.
    if (start < 0 || count < 0 || start > length) return c.ReturnNil();
    if (start + count > length) count = length - start;
  }
  // A longer text is cut, not refused. The cap keeps the copy inside the buffer and leaves its
  // last byte for the terminator.
  if (count > kFormulaChars) count = kFormulaChars;
  char text[kFormulaChars + 1];
  std::memcpy(text, c.Arg(0).GetString() + start, size_t(count));
  text[count] = 0;
  int32_t error = 0;
  float value = EvaluateFormula(text, &error, 0, 0, 10);
  if (error) return c.ReturnNil();
  c.ReturnFloat(value);
}

// Character classes of the C locale, whatever the process locale is.
bool IsDigit(int32_t ch) { return ch >= '0' && ch <= '9'; }
bool IsAlpha(int32_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool IsAlnum(int32_t ch) { return IsDigit(ch) || IsAlpha(ch); }
bool IsSpace(int32_t ch) { return ch == ' ' || (ch >= 9 && ch <= 13); }
bool IsPunct(int32_t ch) { return ch > 32 && ch < 127 && !IsAlnum(ch); }

template <bool (*Test)(int32_t)>
void CharClass(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(1);
  int32_t ch = c.Number(0);
  // The range is tested before the class, so 256 + '7' is not reduced to a digit and -1 answers 0.
  c.ReturnLong(ch >= 0 && ch <= 255 && Test(ch));
}

// The size bytes at a position of a bytes argument, or null when they do not lie inside it.
uint8_t* Place(NativeCall& c, int32_t bytesArg, int32_t positionArg, int32_t size) {
  c.Type(bytesArg, SV_BYTES);
  int64_t at = c.Number(positionArg);
  // The position is 64-bit, so adding the size to a large long cannot wrap. With 2 bytes and a
  // size of 2, position 0 fits, while 1 gives 3 > 2 and answers null.
  if (at < 0 || at + size > c.Arg(bytesArg).GetLength()) return nullptr;
  return c.Arg(bytesArg).GetBytes() + at;
}

// Big-endian unless order is non-zero.
uint64_t Load(const uint8_t* p, int32_t size, bool little) {
  uint64_t v = 0;
  // Takes the most significant byte first: 01 02 03 04 becomes 0x01020304 in big-endian order and
  // 0x04030201 in little-endian.
  for (int32_t i = 0; i < size; ++i) v = (v << 8) | p[little ? size - 1 - i : i];
  return v;
}

void Store(uint8_t* p, int32_t size, bool little, uint64_t v) {
  // Takes the least significant byte first and drops what does not fit: 65537 stored big-endian in
  // 2 bytes leaves 00 01.
  for (int32_t i = 0; i < size; ++i) p[little ? i : size - 1 - i] = uint8_t(v >> (8 * i));
}

enum Packing { WORD, UWORD, LONG, IEEE, LIEEE };

constexpr int32_t SizeOf(Packing p) { return p == WORD || p == UWORD ? 2 : p == LIEEE ? 8 : 4; }

template <Packing P>
void Read(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(3);
  uint8_t* p = Place(c, 0, 1, SizeOf(P));
  // Read before p is tested, so the order argument is examined even when the position lies outside
  // the buffer.
  bool little = c.Number(2) != 0;
  if (p == nullptr) return c.ReturnNil();
  uint64_t bits = Load(p, SizeOf(P), little);
  switch (P) {
    case WORD:
      // The 16-bit cast extends the sign: bytes FF FE give -2 here and 65534 under UWORD.
      return c.ReturnLong(static_cast<int16_t>(bits));
    case UWORD:
      return c.ReturnLong(static_cast<int32_t>(bits));
    case LONG:
      return c.ReturnLong(static_cast<int32_t>(static_cast<uint32_t>(bits)));
    case IEEE: {
      uint32_t w = static_cast<uint32_t>(bits);
      float f;
      std::memcpy(&f, &w, sizeof f);
      return c.ReturnFloat(f);
    }
    default: {
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return c.ReturnFloat(static_cast<float>(d));
    }
  }
}

template <Packing P>
void Write(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  NativeCall c(e, sp, argc);
  c.Count(4);
  c.Type(0, SV_NUMBER);
  const ScriptValue& value = c.Arg(0);
  uint8_t* p = Place(c, 1, 2, SizeOf(P));
  bool little = c.Number(3) != 0;
  if (p == nullptr) return c.ReturnNil();
  uint64_t bits = 0;
  if (P == IEEE) {
    float f = static_cast<float>(value.GetFloat());
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    bits = w;
  } else if (P == LIEEE) {
    double d = value.GetFloat();
    std::memcpy(&bits, &d, sizeof bits);
  } else {
    // WORD, UWORD and LONG share this path. Store cuts the value to its size, so signed and
    // unsigned words write the same bytes and differ when read back.
    bits = static_cast<uint32_t>(value.GetLong());
  }
  Store(p, SizeOf(P), little, bits);
  c.ReturnLong(1);
}

}  // namespace

int32_t RegisterScriptNumberFunctions(ScriptEngine* engine) {
  const ScriptFunctionRow functions[] = {
      {"abs", Abs},
      {"evaluate", Evaluate},
      {"isdigit", CharClass<IsDigit>},
      {"isalpha", CharClass<IsAlpha>},
      {"isalnum", CharClass<IsAlnum>},
      {"isspace", CharClass<IsSpace>},
      {"ispunct", CharClass<IsPunct>},
      {"mem2word", Read<WORD>},
      {"mem2uword", Read<UWORD>},
      {"mem2long", Read<LONG>},
      {"mem2iee", Read<IEEE>},
      {"mem2liee", Read<LIEEE>},
      {"word2mem", Write<WORD>},
      {"uword2mem", Write<UWORD>},
      {"long2mem", Write<LONG>},
      {"iee2mem", Write<IEEE>},
      {"liee2mem", Write<LIEEE>},
  };
  return RegisterScriptFunctions(engine, functions);
}

}  // namespace vorlan
