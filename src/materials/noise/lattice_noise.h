#pragma once
// Value noise on fixed random lattices of 64 x 64 (built on first use) and
// 64 x 64 x 64 (built by InitLatticeNoise, kept until the program ends). Until the
// 3D lattice exists, every call uses the 2D lattice and ignores z. Coordinates
// that are not finite give 0.
#include <cstdint>

namespace vorlan {

struct OctaveWeights;

// Builds the 3D lattice once: 1 ready (also when it existed), 0 without memory.
int32_t InitLatticeNoise();
// -1..1, trilinear (bilinear on the 2D lattice).
float LatticeNoise(float x, float y, float z);
float LatticeNoise2D(float x, float y);
// Octave sums with weights 1, 1/2, ...; the same octave rules as FractalNoise.
float FractalLatticeNoise(float x, float y, float z, float octaves, int absolute);
float FractalLatticeNoise2D(float x, float y, float octaves, int absolute);
float WeightedLatticeNoise(const OctaveWeights* table, float x, float y, float z,
                           float octaves);

// Tests: forgets the 3D lattice. No other thread may sample meanwhile.
void FreeLatticeNoise();

}  // namespace vorlan
