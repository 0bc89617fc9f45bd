/*
 * Converts between numbers and C strings with a hand-written digit loop and std::to_chars and
 * std::from_chars, which ignore the locale. The readers skip blanks, take the number at the start,
 * ignore what follows it, and write to out only on success. The writers end their text with a zero
 * byte.
 */
#include "platform/os/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/os/text.h"

namespace vorlan {
namespace {
const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
         *text == '\f')
    ++text;
  return text;
}
}  // namespace

int32_t TextToLong(const char* text, int32_t* out) {
  const char* p = SkipBlanks(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // At least one digit must follow the single sign, so "-" and "+-5" fail.
  if (*p < '0' || *p > '9') return 0;
  // Saturate instead of wrapping on absurdly long digit runs.
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // The cap is 2147483648, one above INT32_MAX, so that negating it gives exactly INT32_MIN.
    // Capping at each digit also keeps the multiplication within 64 bits.
    if (value > INT32_MAX + int64_t{1}) value = INT32_MAX + int64_t{1};
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  *out = static_cast<int32_t>(value);
  return 1;
}

// out must hold the larger of width and the number's length, plus the terminator.
void LongToText(int32_t value, char* out, int32_t width) {
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  int32_t length = static_cast<int32_t>(result.ptr - digits);
  int32_t pad = width > length ? width - length : 0;
  std::memset(out, ' ', static_cast<size_t>(pad));
  std::memcpy(out + pad, digits, static_cast<size_t>(length));
  out[pad + length] = 0;
}

void FormatReal(float value, char* out, int32_t width, int32_t decimals, bool trim) {
  // Bounded output: clamp the magnitude and the decimals so the text always fits.
  constexpr double kLimit = 9e18;
  constexpr int32_t kMaxDecimals = 20;
  double v = value;
  // Comes before the clamps, since NaN compares false with both limits and would pass them.
  if (std::isnan(v)) v = 0.0;
  if (v > kLimit) v = kLimit;
  if (v < -kLimit) v = -kLimit;
  if (trim && decimals == 0) decimals = 3;
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  (void)width;  // leading blanks of the field are removed, so the width never shows

  char text[kMaxRealText];
  // The longest text is a sign, 19 digits, a point and 20 decimals: 41 characters, so the
  // conversion fits.
  auto result = std::to_chars(text, text + sizeof text - 1, v, std::chars_format::fixed, decimals);
  int32_t length = static_cast<int32_t>(result.ptr - text);
  text[length] = 0;
  if (trim && std::strchr(text, '.')) {
    while (length > 0 && text[length - 1] == '0') text[--length] = 0;
    if (length > 0 && text[length - 1] == '.') text[--length] = 0;
  }
  // -0.0001 with 2 decimals gives "-0.00", which trimming cuts to "-0".
  if (std::strcmp(text, "-0") == 0) std::strcpy(text, "0");
  StrCopy(out, text);
}

int32_t TextToReal(const char* text, float* out) {
  const char* p = SkipBlanks(text);
  // std::from_chars accepts no leading plus. For "+-3" the plus stays, so the check below refuses
  // it.
  if (*p == '+' && p[1] != '-') ++p;
  // Only plain decimal reals: no "inf", "nan" or hexadecimal forms.
  const char* q = *p == '-' ? p + 1 : p;
  bool startsNumber = (*q >= '0' && *q <= '9') || (*q == '.' && q[1] >= '0' && q[1] <= '9');
  if (!startsNumber) return 0;
  double value = 0.0;
  auto result = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
  // Catches values beyond double, such as 1E999.
  if (result.ec != std::errc()) return 0;
  auto f = static_cast<float>(value);
  // 1e39 fits a double but turns infinite as a float.
  if (!std::isfinite(f)) return 0;
  *out = f;
  return 1;
}

}  // namespace vorlan
