#pragma once
// Reproducible pseudo-random numbers: x <- (x * 69069 + 69069) AND 0x7FFFFFFF, a
// value in [0, 1) being x * 2^-31. Particles, noise-driven effects and the
// renderer's sampling depend on the exact sequence.
#include <cstdint>

namespace vorlan {

class Random {
 public:
  Random() = default;

  // Sets the seed and drops a pending spare value.
  void Init(int32_t seed);
  // Next value in [0, 1).
  float Get01();
  // Next value in [-1, 1).
  float Get11();
  // Normal values by the polar method, sharing one spare value: 0.5 + 0.09 g and
  // 0.18 g for a standard normal g.
  float GetG01();
  float GetG11();

 private:
  float Gaussian();

  int32_t seed_ = 100;
  int32_t hasSpare_ = 0;
  float spare_ = 0.0f;
};

static_assert(sizeof(Random) == 12, "Random is seed, spare flag and spare value");

// The process-wide generator (seed 100 at start); safe to call from worker threads.
float GetRandom01();
void SetRandomSeed(int32_t seed);

}  // namespace vorlan
