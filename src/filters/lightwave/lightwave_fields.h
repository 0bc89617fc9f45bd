#pragma once
// What the LightWave readers share: big-endian fields taken from read chunks,
// chunk ids, and the parts of file names that objects are named by.
#include <cstdint>
#include <cstring>

#include "filters/kit/bounded_strings.h"

namespace vorlan {

inline constexpr float kLightwavePi = 3.14159265358979f;

inline uint32_t GetBE16(const uint8_t* p) {
  return uint32_t(p[0]) << 8 | p[1];
}

inline uint32_t GetBE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline float GetBEFloat(const uint8_t* p) {
  const uint32_t bits = GetBE32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

constexpr uint32_t LwChunkId(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

// The id of the surface's specularity chunk.
inline constexpr char kSpecularityChunk[5] = {'S', 'P', 'E', 'C', 0};

// The text after the last ':', '\' or '/'.
inline const char* LastPathPart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == ':' || *p == '\\' || *p == '/') name = p + 1;
  }
  return name;
}

// The file name without directories and without the part from its last '.'.
inline void LightwaveFileTitle(const char* path, char* out, int32_t size) {
  CopyStringBounded(out, LastPathPart(path), size);
  if (char* dot = std::strrchr(out, '.')) *dot = 0;
}

}  // namespace vorlan
