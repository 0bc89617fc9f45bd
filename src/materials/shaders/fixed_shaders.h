#pragma once
// The five channel shaders with fixed looks and no parameters: Sparkle (5808),
// points of random brightness on black; Rings (5810), a disc of tan ring bands
// of fixed densities; Grain (5811), Blue Bands (5812) and Teal Bands (5819),
// bands across v with slightly wavy edges. Their blocks hold no values and they
// have no dialog.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kSparkleShaderId = 5808;
inline constexpr int32_t kRingsShaderId = 5810;
inline constexpr int32_t kGrainShaderId = 5811;
inline constexpr int32_t kBlueBandsShaderId = 5812;
inline constexpr int32_t kTealBandsShaderId = 5819;

// One band of the rings: where it starts (a radius), how wide it is and its density.
struct RingBand {
  float start, width, density;
};
inline constexpr int32_t kRingBands = 6;
// Sorted by start; the density is 0 between the bands and outside them.
extern const RingBand kRingProfile[kRingBands];

// The integral of the ring density from radius 0 to x.
float RingProfileIntegral(float x);

}  // namespace vorlan
