#pragma once
// Numbers as texts, independent of the process locale ("1,5" is never a number).
#include <cstdint>

namespace vorlan {

// 1 when the text starts with a decimal integer (after blanks), stored in out; else 0
// and out unchanged.
int32_t TextToLong(const char* text, int32_t* out);
// Right-aligned in a field of width when the number is shorter.
void LongToText(int32_t value, char* out, int32_t width);
// Largest text FormatReal writes, terminator included.
constexpr int32_t kMaxRealText = 48;
// Fixed-point text without leading blanks; |value| is clamped to 9e18, NaN prints
// "0". With trim, 0 decimals means 3, and trailing zeros, a trailing point and "-0"
// are removed. out must hold kMaxRealText bytes.
void FormatReal(float value, char* out, int32_t width, int32_t decimals, bool trim);
// 1 when the text starts with a real (after blanks), stored in out; else 0.
int32_t TextToReal(const char* text, float* out);

}  // namespace vorlan
