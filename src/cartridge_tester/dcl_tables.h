#pragma once
#include <cstdint>

namespace krt::dcl {

// The implode format's fixed codes, as code lengths in compact form: each
// byte holds a length (low four bits) and a repeat count less one (high
// four bits). Canonical codes are built from them; the stream carries each
// code's bits inverted, most significant first.
inline constexpr uint8_t kLiteralLengths[] = {
    11, 124, 8,   7,   28,  7,   188, 13, 76, 4,  10, 8,  12, 10, 12, 10, 8,  23, 8,  9,
    7,  6,   7,   8,   7,   6,   55,  8,  23, 24, 12, 11, 7,  9,  11, 12, 6,  7,  22, 5,
    7,  24,  6,   11,  9,   6,   7,   22, 7,  11, 38, 7,  9,  8,  25, 11, 8,  11, 9,  12,
    8,  12,  5,   38,  5,   38,  5,   11, 7,  5,  6,  21, 6,  10, 53, 8,  7,  24, 10, 27,
    44, 253, 253, 253, 252, 252, 252, 13, 12, 45, 12, 45, 12, 61, 12, 45, 44, 173};
inline constexpr uint8_t kLengthLengths[] = {2, 35, 36, 53, 38, 23};
inline constexpr uint8_t kDistanceLengths[] = {2, 20, 53, 230, 247, 151, 248};

// Match length of a length symbol: base plus that many extra bits.
inline constexpr uint16_t kLengthBase[16] = {3,  2,  4,  5,  6,  7,  8,   9,
                                             10, 12, 16, 24, 40, 72, 136, 264};
inline constexpr uint8_t kLengthExtra[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

inline constexpr int kMaxCodeBits = 13;
inline constexpr int kEndLength = 519;
inline constexpr int kHistory = 4096;

// A canonical code: per length the number of codes, symbols in code order,
// and per symbol its length and code (for the encoder).
struct Code {
  int16_t count[kMaxCodeBits + 1] = {};
  int16_t symbols[256] = {};
  uint8_t length[256] = {};
  uint16_t code[256] = {};
  int size = 0;
};

template <size_t N>
constexpr Code BuildCode(const uint8_t (&compact)[N]) {
  Code c;
  for (uint8_t b : compact)
    for (int r = 0; r <= (b >> 4); ++r) c.length[c.size++] = b & 15;
  for (int s = 0; s < c.size; ++s) ++c.count[c.length[s]];
  int16_t offset[kMaxCodeBits + 2] = {};
  for (int len = 1; len <= kMaxCodeBits; ++len) offset[len + 1] = offset[len] + c.count[len];
  for (int s = 0; s < c.size; ++s)
    if (c.length[s]) c.symbols[offset[c.length[s]]++] = static_cast<int16_t>(s);
  // Canonical codes in symbol order within each length.
  uint16_t first = 0;
  uint16_t next[kMaxCodeBits + 1] = {};
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    next[len] = first;
    first = static_cast<uint16_t>((first + c.count[len]) << 1);
  }
  for (int s = 0; s < c.size; ++s)
    if (c.length[s]) c.code[s] = next[c.length[s]]++;
  return c;
}

}  // namespace krt::dcl
