#include "platform/os/byte_order.h"

#include <cstring>

namespace vorlan {
namespace {
uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }
uint16_t Swap16(uint16_t v) { return __builtin_bswap16(v); }
}  // namespace

void SwapLongs(void* array, int32_t count) { CopySwapLongs(array, array, count); }

void SwapWords(void* array, int32_t count) {
  auto* bytes = static_cast<uint8_t*>(array);
  for (int32_t i = 0; i < count; ++i) {
    uint16_t v;
    std::memcpy(&v, bytes + 2 * i, 2);
    v = Swap16(v);
    std::memcpy(bytes + 2 * i, &v, 2);
  }
}

void SwapLongsToStored(void* array, int32_t count) { SwapLongs(array, count); }
void SwapWordsToStored(void* array, int32_t count) { SwapWords(array, count); }
void SwapLongsLE(void*, int32_t) {}
void SwapWordsLE(void*, int32_t) {}

float ReadFloatBE(const void* pointer) {
  uint32_t bits;
  std::memcpy(&bits, pointer, 4);
  bits = Swap32(bits);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void CopySwapLongs(const void* source, void* destination, int32_t count) {
  auto* from = static_cast<const uint8_t*>(source);
  auto* to = static_cast<uint8_t*>(destination);
  for (int32_t i = 0; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, from + 4 * i, 4);
    v = Swap32(v);
    std::memcpy(to + 4 * i, &v, 4);
  }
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
