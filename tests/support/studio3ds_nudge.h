#pragma once
// A 3D Studio file of ours with the floats of its place chunks moved a few
// units in the last place, as another program's rounding leaves them: for the
// tests and benches of reading such files and saving them again.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "filters/studio3ds/studio3ds_place_chunks.h"

namespace vorlan::testing {

// Moves floats a random 1 to `most` units in the last place up or down. A
// zero stays: its unit is the smallest denormal, where no other program's
// rounding lands.
class FloatNudger {
 public:
  FloatNudger(uint32_t seed, int32_t most) : random_(seed), most_(most) {}

  void Floats(uint8_t* p, int64_t count) {
    for (int64_t i = 0; i < count; ++i, p += 4) {
      uint32_t bits = LE32(p);
      float f;
      std::memcpy(&f, &bits, 4);
      if (f == 0.0f || !std::isfinite(f)) continue;
      const float toward = std::bernoulli_distribution(0.5)(random_) ? std::numeric_limits<float>::infinity()
                                                                     : -std::numeric_limits<float>::infinity();
      for (int32_t step = std::uniform_int_distribution<int32_t>(1, most_)(random_); step > 0; --step)
        f = std::nextafter(f, toward);
      std::memcpy(&bits, &f, 4);
      for (int32_t k = 0; k < 4; ++k) p[k] = uint8_t(bits >> (8 * k));
      ++nudged_;
    }
  }

  // Every float of the place chunks (studio3ds_place_chunks.h) in the chunks
  // of the block: points, mapping coordinates, mesh matrices, light, spot and
  // camera data, pivots and track key values.
  void Chunks(uint8_t* p, int64_t length, int32_t depth = 0) {
    if (depth > 16) return;
    int64_t at = 0;
    while (length - at >= 6) {
      const uint32_t id = LE16(p + at);
      const int64_t size = LE32(p + at + 2);
      if (size < 6 || size > length - at) return;
      uint8_t* content = p + at + 6;
      const int64_t bytes = size - 6;
      switch (id) {
        case 0x4D4D:
        case 0x3D3D:
        case 0x4100:
        case 0xB000:
        case 0xB002:
        case 0xB003:
        case 0xB004:
        case 0xB005:
        case 0xB006:
        case 0xB007:
          Chunks(content, bytes, depth + 1);
          break;
        case 0x4000: {
          const void* end = std::memchr(content, 0, size_t(bytes));
          const int64_t name = end ? static_cast<const uint8_t*>(end) - content + 1 : bytes;
          Chunks(content + name, bytes - name, depth + 1);
          break;
        }
        default:
          if (const Studio3dsPlaceChunk* place = FindStudio3dsPlaceChunk(id)) Place(*place, content, bytes, depth);
          break;
      }
      at += size;
    }
  }

  int64_t GetNudged() const { return nudged_; }

 private:
  static uint32_t LE16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
  static uint32_t LE32(const uint8_t* p) { return LE16(p) | LE16(p + 2) << 16; }

  void Place(const Studio3dsPlaceChunk& place, uint8_t* content, int64_t bytes, int32_t depth) {
    if (place.track) {
      Track(content, bytes, Studio3dsPlaceFloats(place));
      return;
    }
    const int64_t end = Studio3dsPlaceBytes(place, int32_t(std::min<int64_t>(bytes, INT32_MAX)));
    if (end <= place.fixedBytes) return;
    Floats(content + place.fixedBytes, (end - place.fixedBytes) / 4);
    // A light's chunks follow its place.
    if (place.id == 0x4600) Chunks(content + end, bytes - end, depth + 1);
  }

  // Flags, 8 bytes, the key count; each key a frame, flags (a float for each
  // of the five low bits set: the spline's own numbers, left as they are) and
  // the value.
  void Track(uint8_t* p, int64_t length, int32_t values) {
    if (length < 14) return;
    const int64_t keys = LE32(p + 10);
    int64_t at = 14;
    for (int64_t k = 0; k < keys && length - at >= 6; ++k) {
      const int32_t extra = __builtin_popcount(LE16(p + at + 4) & 0x1F);
      at += 6 + 4 * extra;
      if (length - at < 4 * values) return;
      Floats(p + at, values);
      at += 4 * values;
    }
  }

  std::mt19937 random_;
  int32_t most_;
  int64_t nudged_ = 0;
};

}  // namespace vorlan::testing
