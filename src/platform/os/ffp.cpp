/*
 * Converts between IEEE single floats and big-endian FFP words, building each word byte by byte so
 * that neither alignment nor the machine's byte order matters.
 */
#include "platform/os/ffp.h"

#include <cmath>
#include <cstring>

namespace vorlan {

float FfpToReal(const void* pointer) {
  const auto* b = static_cast<const uint8_t*>(pointer);
  uint32_t word = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  if (word == 0) return 0.0f;
  uint32_t mantissa = word >> 8;
  int exponent = static_cast<int>(word & 0x7F) - 64;
  // The mantissa is a fraction of 2^24. For 0x80000041 it is 0x800000 and the exponent is 65 - 64
  // = 1, giving 2^23 * 2^(1 - 24) = 1.0.
  double value = std::ldexp(static_cast<double>(mantissa), exponent - 24);
  if (word & 0x80) value = -value;
  return static_cast<float>(value);
}

void RealsToFfp(const float* floats, void* longsOut, int32_t count) {
  auto* out = static_cast<uint8_t*>(longsOut);
  for (int32_t i = 0; i < count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &floats[i], 4);
    uint32_t word = 0;
    int32_t biased = static_cast<int32_t>((bits >> 23) & 0xFF);
    // Zero, NaN and denormals (no hidden bit) store as zero.
    if (biased != 0 && !std::isnan(floats[i])) {
      uint32_t mantissa = (bits & 0x7FFFFF) | 0x800000;
      // IEEE excess 127 with a mantissa of 1.x becomes excess 64 with 0.1x, hence 127 - 64 - 1 =
      // 62. For 1.0f, 127 - 62 = 65 = 0x41.
      int32_t exponent = biased - 62;
      if (exponent < 0) exponent = 0;
      // The field has 7 bits; a larger value would spill into the sign in bit 7.
      if (exponent > 127) exponent = 127;
      word = (mantissa << 8) | (bits >> 31 << 7) | static_cast<uint32_t>(exponent);
    }
    out[4 * i] = static_cast<uint8_t>(word >> 24);
    out[4 * i + 1] = static_cast<uint8_t>(word >> 16);
    out[4 * i + 2] = static_cast<uint8_t>(word >> 8);
    out[4 * i + 3] = static_cast<uint8_t>(word);
  }
}

}  // namespace vorlan
