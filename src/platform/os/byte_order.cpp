/*
 * Reverses the bytes of 16-bit and 32-bit values, in place or while copying, for data stored in
 * the other byte order. The array functions go through CopySwap, and a count of zero or less does
 * nothing. The swaps are unconditional and the LE forms are empty, which fits a little-endian
 * machine.
 */
#include "platform/os/byte_order.h"

#include <cstring>

namespace vorlan {
namespace {
uint32_t Swap(uint32_t v) { return __builtin_bswap32(v); }
uint16_t Swap(uint16_t v) { return __builtin_bswap16(v); }

// Copies count values of T, reversing the bytes of each; the two may be the same.
template <typename T>
void CopySwap(const void* source, void* destination, int32_t count) {
  auto* from = static_cast<const uint8_t*>(source);
  auto* to = static_cast<uint8_t*>(destination);
  for (int32_t i = 0; i < count; ++i) {
    // Going through a local lets source and destination be the same array, and memcpy needs no
    // alignment of either pointer.
    T v;
    std::memcpy(&v, from + sizeof(T) * i, sizeof(T));
    v = Swap(v);
    std::memcpy(to + sizeof(T) * i, &v, sizeof(T));
  }
}
}  // namespace

void SwapLongs(void* array, int32_t count) { CopySwap<uint32_t>(array, array, count); }
void SwapWords(void* array, int32_t count) { CopySwap<uint16_t>(array, array, count); }

// Reversing bytes undoes itself, so storing uses the same swap as loading: 0x01020304 becomes
// 0x04030201 and back.
void SwapLongsToStored(void* array, int32_t count) { SwapLongs(array, count); }
void SwapWordsToStored(void* array, int32_t count) { SwapWords(array, count); }
void SwapLongsLE(void*, int32_t) {}
void SwapWordsLE(void*, int32_t) {}

float ReadFloatBE(const void* pointer) {
  uint32_t bits;
  std::memcpy(&bits, pointer, 4);
  // Swapped as an integer, so the bytes become a float only once they are in order.
  bits = Swap(bits);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void CopySwapLongs(const void* source, void* destination, int32_t count) {
  CopySwap<uint32_t>(source, destination, count);
}

double ReadDoubleBE(const void* pointer) {
  uint8_t bytes[8];
  CopySwapLongs(pointer, bytes, 2);
  double d;
  std::memcpy(&d, bytes, 8);
  return d;
}

void RealsToDoublesBE(const float* floats, void* doublesOut, int32_t count) {
  auto* to = static_cast<uint8_t*>(doublesOut);
  for (int32_t i = 0; i < count; ++i) {
    double d = floats[i];
    CopySwapLongs(&d, to + 8 * i, 2);
  }
}

}  // namespace vorlan
