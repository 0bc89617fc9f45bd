#pragma once
// Big-endian words in byte buffers, as the compiled script files and the
// cipher's block halves store them.
#include <cstdint>

namespace vorlan {

inline uint32_t LoadBigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline void StoreBigEndian32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

inline uint16_t LoadBigEndian16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

inline void StoreBigEndian16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

}  // namespace vorlan
