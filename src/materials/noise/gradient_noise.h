#pragma once
// Gradient noise (Perlin's reference noise over a 1024-entry table) and its
// periodic form. The tables are built once from the program's random generator
// with seed 100, so every run gives the same patterns; any thread may call.
// Coordinates that are not finite give 0.

namespace vorlan {

// About -1..1; 0 at every lattice point. z = 0 uses the 2D form, and y = z = 0
// the 1D form.
float GradientNoise(float x, float y, float z);
float GradientNoise2D(float x, float y);
float GradientNoise1D(float x);
// Noise that repeats with the periods px, py, pz.
float PeriodicNoise(float x, float y, float z, float px, float py, float pz);

}  // namespace vorlan
