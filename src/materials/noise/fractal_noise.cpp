/*
 * Sums gradient noise over octaves of rising frequency, in a plain, a table-weighted and a ridged
 * form. InitOctaveWeights must fill a table before WeightedFractalNoise or RidgedMultifractal
 * reads its lacunarity and weights; FractalNoise needs no table. Each sum uses up the octave count
 * one by one and scales the last octave by the fraction left.
 */
#include "materials/noise/fractal_noise.h"

#include <cmath>

#include "materials/noise/gradient_noise.h"
#include "materials/noise/noise_math.h"
#include "materials/noise/octave_weights.h"

namespace vorlan {

void InitOctaveWeights(OctaveWeights* table, int32_t n, float lacunarity, float h) {
  if (n < 0) n = 0;
  if (n > OctaveWeights::kMaxCount) n = OctaveWeights::kMaxCount;
  table->lacunarity = lacunarity;
  table->n = n;
  float f = 1.0f;
  // n is the last index, not the number of weights: n = 2 with lacunarity 2 and h = 1 stores
  // three, 1, 0.5 and 0.25.
  for (int32_t i = 0; i <= n; ++i) {
    table->weights[i] = std::pow(f, -h);
    f *= lacunarity;
  }
}

float FractalNoise(float x, float y, float z, float octaves, int absolute) {
  float sum = 0.0f;
  float weight = 1.0f;
  for (int32_t k = 0; k < noise_detail::kMaxOctaves && octaves > 0.0f; ++k) {
    float n = GradientNoise(x, y, z);
    if (octaves < 1.0f) n *= octaves;
    if (absolute) n = std::fabs(n);
    sum += weight * n;
    octaves -= 1.0f;
    weight *= 0.5f;
    x *= 2.0f;
    y *= 2.0f;
    z *= 2.0f;
  }
  return sum;
}

float WeightedFractalNoise(const OctaveWeights* table, float x, float y, float z,
                           float octaves) {
  return noise_detail::WeightedSum(table, x, y, z, octaves, GradientNoise);
}

float RidgedMultifractal(const OctaveWeights* table, float x, float y, float z, float octaves,
                         float offset, float gain) {
  auto ridge = [offset](float n) {
    const float r = offset - std::fabs(n);
    return r * r;
  };
  float signal = ridge(GradientNoise(x, y, z));
  float result = octaves < 1.0f ? signal * octaves : signal;
  // Octave k + 1 takes weights[k - 1]; the table holds weights 0..n.
  for (int32_t k = 1; k <= table->n + 1 && octaves - 1.0f > 0.0f; ++k) {
    octaves -= 1.0f;
    // The previous octave's signal scales this one, so detail gathers on the ridges; the clamp
    // keeps a large gain from amplifying it.
    const float weight = std::fmin(std::fmax(signal * gain, 0.0f), 1.0f);
    x *= table->lacunarity;
    y *= table->lacunarity;
    z *= table->lacunarity;
    signal = ridge(GradientNoise(x, y, z)) * weight;
    if (octaves < 1.0f) signal *= octaves;
    result += signal * table->weights[k - 1];
  }
  return result;
}

}  // namespace vorlan
