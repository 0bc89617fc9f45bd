/*
 * Measures, copies, compares, searches, edits and formats zero-terminated byte texts in buffers
 * the caller owns. Lengths are counted afresh on each call. Copies and shifts go through memmove,
 * so a text can be moved within its own buffer. Matching without regard to case rests on
 * CharToUpper, and formatting ends in CLocaleVsnprintf. Where no destination size is passed, the
 * caller must provide room for the result and its terminator.
 */
#include "platform/os/text.h"

#include <cstdarg>
#include <cstring>

#include "platform/os/c_locale.h"
#include "platform/os/res_string.h"

namespace vorlan {

int32_t StrLen(const char* text) { return static_cast<int32_t>(std::strlen(text)); }

int32_t StrCopy(char* dst, const char* src) {
  size_t n = std::strlen(src) + 1;
  std::memmove(dst, src, n);
  return static_cast<int32_t>(n);
}

int32_t StrCopyBounded(char* dst, const char* src, int32_t dstSize) {
  if (dstSize <= 0) return 0;
  size_t n = std::strlen(src);
  // The early return keeps dstSize - 1 from being negative, which the cast would turn into a huge
  // limit. For "abcdef" and 4 bytes, n becomes 3 and the result is 4.
  if (n > static_cast<size_t>(dstSize - 1)) n = static_cast<size_t>(dstSize - 1);
  std::memmove(dst, src, n);
  dst[n] = 0;
  return static_cast<int32_t>(n + 1);
}

void StrMid(char* dst, const char* src, int32_t start, int32_t count) {
  if (count < 0) count = 0;
  int32_t length = StrLen(src);
  if (start < 0) start = 0;
  // Start is clamped before count, so length - start below cannot be negative: "abcdef" from 4 for
  // 10 leaves 2 characters.
  if (start > length) start = length;
  if (count > length - start) count = length - start;
  std::memmove(dst, src + start, static_cast<size_t>(count));
  dst[count] = 0;
}

void StrCat(char* dst, const char* src) {
  size_t at = std::strlen(dst);
  std::memmove(dst + at, src, std::strlen(src) + 1);
}

static int32_t Sign(int d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

int32_t StrCompare(const char* a, const char* b) {
  return Sign(std::strcmp(a, b));  // strcmp compares as unsigned char
}

int32_t StrCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    auto ca = static_cast<uint8_t>(CharToUpper(*a));
    auto cb = static_cast<uint8_t>(CharToUpper(*b));
    // Tested before the end check, so a text that ends first compares as 0 against a larger byte
    // and sorts first: "ab" before "ABC".
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int32_t StrMatchScore(const char* a, const char* b) {
  // Equal texts stay above any partial match, which reaches at most 50545: 500 positions at 100,
  // plus bonuses of 54 for the first nine and 491 for the others.
  if (std::strcmp(a, b) == 0) return 100000;
  // Walk while the upper-cased characters agree; the terminator counts when both end.
  constexpr int32_t kMaxPositions = 500;
  int32_t score = 0;
  int32_t bonus = 10;
  for (int32_t i = 0; i < kMaxPositions; ++i) {
    // A text that ends alone mismatches here, so neither is read past its terminator.
    if (CharToUpper(a[i]) != CharToUpper(b[i])) break;
    score += 100;
    if (a[i] == b[i]) score += bonus;
    if (bonus > 1) --bonus;
    if (a[i] == 0) break;
  }
  return score;
}

int32_t StrFindChar(const char* text, char ch) {
  for (int32_t i = 0; text[i]; ++i)
    if (text[i] == ch) return i;
  return -1;
}

int32_t StrFindLastChar(const char* text, char ch) {
  int32_t found = -1;
  for (int32_t i = 0; text[i]; ++i)
    if (text[i] == ch) found = i;
  return found;
}

int32_t StrFindCharFrom(const char* text, int32_t start, char ch) {
  // Start may equal the length, which searches an empty rest and gives -1.
  if (start < 0 || start > StrLen(text)) return -1;
  int32_t i = StrFindChar(text + start, ch);
  return i;
}

void StrCopyAt(int32_t position, const char* src, char* dst) {
  StrCopy(dst + position, src);
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t StrGetNumber4(const char* text) {
  int32_t length = StrLen(text);
  if (length < 4 || !IsDigit(text[length - 4])) return -1;
  int32_t number = 0;
  for (int32_t i = length - 4; i < length; ++i) {
    if (!IsDigit(text[i])) return -1;
    number = number * 10 + (text[i] - '0');
  }
  return number;
}

int32_t StrCutNumber4(char* text) {
  int32_t length = StrLen(text);
  if (length < 4 || !IsDigit(text[length - 4])) return 0;
  text[length - 4] = 0;
  return 1;
}

void StrAppendNumber4(char* text, int32_t number) {
  char digits[16];
  // The width pads with blanks, which the loop turns into zeros: 7 is padded by three blanks and
  // becomes "0007", while 12345 is already wider and stays whole.
  FormatStringBounded(digits, sizeof digits, "%4i", number);
  for (int32_t i = 0; i < 4 && digits[i]; ++i)
    if (digits[i] == ' ') digits[i] = '0';
  StrCat(text, digits);
}

char CharToUpper(char ch) {
  // Unsigned, because where char is signed the umlaut codes would be negative and miss the tests
  // below.
  auto c = static_cast<uint8_t>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c == 228 || c == 246 || c == 252) return static_cast<char>(c - 32);  // ä ö ü
  return ch;
}

void StrToUpper(char* text) {
  for (; *text; ++text) *text = CharToUpper(*text);
}

void StrInsert(char* text, int32_t position, const char* insert) {
  int32_t length = StrLen(text);
  if (position < 0) position = 0;
  if (position > length) position = length;
  size_t n = std::strlen(insert);
  // The tail moves first, terminator included, or the inserted text would overwrite it. Putting
  // "," at 5 in "Hello World" shifts 7 bytes.
  std::memmove(text + position + n, text + position, static_cast<size_t>(length - position) + 1);
  std::memmove(text + position, insert, n);
}

void StrDelete(char* text, int32_t position, int32_t count) {
  int32_t length = StrLen(text);
  if (count < 1 || position < 0 || position >= length) return;
  if (count > length - position) count = length - position;
  std::memmove(text + position, text + position + count,
               static_cast<size_t>(length - position - count) + 1);
}

void StrNewLine(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  out[2] = 0;
}

void FormatString(char* out, const char* format, ...) {
  // The callers' fixed buffers hold what they format; 4096 caps a runaway format.
  va_list args;
  va_start(args, format);
  CLocaleVsnprintf(out, 4096, format, args);
  va_end(args);
}

void FormatStringBounded(char* out, int32_t outSize, const char* format, ...) {
  va_list args;
  va_start(args, format);
  CLocaleVsnprintf(out, outSize, format, args);
  va_end(args);
}

void FormatResString(char* out, int32_t stringId, ...) {
  char format[kResStringSize];
  // The entry's placeholders must match the arguments passed, since the compiler cannot check a
  // format loaded at run time.
  LoadResString(stringId, format);
  va_list args;
  va_start(args, stringId);
  CLocaleVsnprintf(out, kResStringSize, format, args);
  va_end(args);
}

void MemFill(void* buffer, int32_t size, uint8_t byte) {
  if (size > 0) std::memset(buffer, byte, static_cast<size_t>(size));
}

int32_t MemCopy(const void* source, void* destination, int32_t size) {
  // Nothing is copied for a size of zero or below, yet that size is still returned.
  if (size > 0) std::memmove(destination, source, static_cast<size_t>(size));
  return size;
}

}  // namespace vorlan
