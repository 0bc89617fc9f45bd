#pragma once
// Per-octave weights of the weighted octave sums: weights[i] = (L^i)^-H.
#include <cstdint>

namespace vorlan {

struct OctaveWeights {
  static constexpr int32_t kMaxCount = 32;
  float lacunarity = 2.0f;
  // Weights 0..n are valid; the sums never read beyond them.
  int32_t n = 0;
  float weights[kMaxCount + 1] = {};
};

// n is limited to 0..kMaxCount.
void InitOctaveWeights(OctaveWeights* table, int32_t n, float lacunarity, float h);

}  // namespace vorlan
