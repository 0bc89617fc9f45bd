#pragma once
// The debug flag word that the script function SetZaruvo sets. Bit 4 lets the
// triangulator draw its intermediate results and forces single-threaded rendering.
#include <atomic>
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kDebugDrawTriangulation = 4;

extern std::atomic<int32_t> DebugFlags;

}  // namespace vorlan
