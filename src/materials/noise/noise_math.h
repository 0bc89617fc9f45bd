#pragma once
// Helpers shared by the noise functions: the lattice cell of a coordinate and
// the two interpolations.
#include <cmath>
#include <cstdint>

#include "materials/noise/octave_weights.h"

namespace vorlan::noise_detail {

// Octave loops end after this many octaves whatever the count says, so a huge or
// damaged count from a parameter block cannot stall a render.
inline constexpr int32_t kMaxOctaves = 32;

// Cell of a coordinate: the floor (a negative whole number n counts as n - 1 with
// fraction 1) reduced modulo the table size, and the fraction. The reduction is
// done in floating point, so huge coordinates never reach an integer conversion.
// The coordinate must be finite.
struct Cell {
  int32_t index;
  float fraction;
};

inline Cell CellOf(float coordinate, int32_t tableSize) {
  float base = std::trunc(coordinate);
  if (coordinate < 0.0f) base -= 1.0f;
  double index = std::fmod(double(base), double(tableSize));
  if (index < 0.0) index += tableSize;
  return {int32_t(index), coordinate - base};
}

inline float Lerp(float t, float a, float b) {
  return a + t * (b - a);
}

inline float SCurve(float t) {
  return t * t * (3.0f - 2.0f * t);
}

inline bool AllFinite(float x, float y, float z) {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Octave sum with the table's weights; stops at the table's end.
template <typename Noise>
float WeightedSum(const OctaveWeights* table, float x, float y, float z, float octaves,
                  Noise noise) {
  float sum = 0.0f;
  for (int32_t k = 0; k <= table->n && octaves > 0.0f; ++k) {
    const float n = noise(x, y, z);
    sum += table->weights[k] * (octaves >= 1.0f ? n : n * octaves);
    x *= table->lacunarity;
    y *= table->lacunarity;
    z *= table->lacunarity;
    octaves -= 1.0f;
  }
  return sum;
}

}  // namespace vorlan::noise_detail
