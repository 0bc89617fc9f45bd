#pragma once
// Layout of a window's status line: 16 pixels below the client area with a
// progress area (x 0..108) and a text area. Pure geometry, so the stripes of
// the busy spinner can be checked without a window.
#include <cstdint>
#include <vector>

namespace vorlan {

inline constexpr int32_t kStatusLineHeight = 16;
inline constexpr int32_t kProgressAreaWidth = 108;
inline constexpr int32_t kBarLeft = 4;
inline constexpr int32_t kBarRight = 104;  // exclusive
inline constexpr int32_t kBarTop = 7;      // below the status line's top
inline constexpr int32_t kBarBottom = 13;  // exclusive
// Progress values of the spinner's 50 phases.
inline constexpr int32_t kSpinnerFirst = -160;
inline constexpr int32_t kSpinnerLast = -111;
inline constexpr int32_t kStatusTextMax = 511;

// Progress limited to -1 (no bar) .. 100.
int32_t LimitProgress(int32_t percent);
// The phase after this one; a value that is no phase starts at the first.
int32_t NextSpinnerPhase(int32_t progress);

struct BarStripe {
  int32_t left, right;  // x, right exclusive, within the bar
  int32_t colorIndex;
};
// The filled parts of the bar for a percentage (0..100) or a spinner phase.
std::vector<BarStripe> BarStripes(int32_t progress);

}  // namespace vorlan
