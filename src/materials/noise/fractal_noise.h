#pragma once
// Octave sums of gradient noise. A fractional octave count fades the last octave
// in; counts that are not above 0 (NaN included) give 0, and no sum takes more
// than 32 octaves or more weights than its table holds.

namespace vorlan {

struct OctaveWeights;

// Weights 1, 1/2, 1/4, ... and coordinates doubled per octave; absolute sums |n|.
float FractalNoise(float x, float y, float z, float octaves, int absolute);
// Weights from the table, coordinates scaled by its lacunarity per octave.
float WeightedFractalNoise(const OctaveWeights* table, float x, float y, float z,
                           float octaves);
float RidgedMultifractal(const OctaveWeights* table, float x, float y, float z, float octaves,
                         float offset, float gain);

}  // namespace vorlan
