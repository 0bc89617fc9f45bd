#pragma once
// Fields of the Windows picture and movie formats (BMP, Targa, RIFF AVI) are
// little-endian whatever the host is; they are read and written byte by byte.
#include <cstdint>
#include <cstring>

namespace vorlan {

inline uint32_t GetLE16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

inline uint32_t GetLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void PutLE16(uint8_t* p, uint32_t value) {
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
}

inline void PutLE32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

// IEEE 754 single precision, little-endian as the 3D Studio format stores it.
inline float GetLEFloat(const uint8_t* p) {
  const uint32_t bits = GetLE32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void PutLEFloat(uint8_t* p, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutLE32(p, bits);
}

}  // namespace vorlan
