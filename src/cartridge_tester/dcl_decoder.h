#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace krt {

// Callbacks of the decoder: the read callback fills at most *size bytes and
// returns how many it gave; the write callback takes *size bytes.
using DclReadCallback = unsigned (*)(char* buffer, unsigned* size, void* user);
using DclWriteCallback = void (*)(char* buffer, unsigned* size, void* user);

// The decoder's whole state; the caller provides it (zeroed), so decoding
// allocates nothing.
struct DclWorkArea {
  static constexpr int kInputSize = 2048;
  static constexpr int kWindowSize = 4096 + 4096 + 520;  // history, output, one match
  int literalMode = 0;
  int dictionaryBits = 0;
  uint32_t bitBuffer = 0;
  int bitCount = 0;
  unsigned inputPos = 0;
  unsigned inputCount = 0;
  unsigned windowPos = 0;
  void* user = nullptr;
  DclReadCallback read = nullptr;
  DclWriteCallback write = nullptr;
  uint8_t input[kInputSize];
  uint8_t window[kWindowSize];
};

// Results of DecompressDcl.
inline constexpr int kDclOk = 0;
inline constexpr int kDclBadDictionary = 1;
inline constexpr int kDclBadLiteralMode = 2;
inline constexpr int kDclTooShort = 3;
inline constexpr int kDclTruncated = 4;
// Results of UnpackBlock beyond the decoder's.
inline constexpr int kDclBadBlock = 5;      // block header does not fit the block
inline constexpr int kDclSizeMismatch = 6;  // decoded size differs from the declared one

// Explodes one PKWARE DCL implode stream.
int DecompressDcl(DclReadCallback read, DclWriteCallback write, DclWorkArea& work, void* user);

// A stored block: little-endian unpacked size, packed size, packed bytes.
// Fills out with exactly the declared size, never more.
int UnpackBlock(const uint8_t* block, size_t blockSize, std::vector<uint8_t>& out);

}  // namespace krt
