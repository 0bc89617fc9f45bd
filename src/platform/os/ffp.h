#pragma once
// The Motorola fast floating-point format: 24-bit mantissa in bits 8-31, sign in
// bit 7, excess-64 exponent in bits 0-6, stored big-endian.
#include <cstdint>

namespace vorlan {

float FfpToReal(const void* pointer);
// Writes count big-endian FFP words; zero and NaN give 0.
void RealsToFfp(const float* floats, void* longsOut, int32_t count);

}  // namespace vorlan
