#pragma once
// The 20 fixed drawing colours every window shares, and the 16 custom colours
// of the colour chooser, kept for the whole run.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kColorTableSize = 20;
inline constexpr int32_t kCustomColorCount = 16;

// 0xRRGGBB of an entry; an index outside 0..19 is entry 0 (black).
uint32_t ColorTableRgb(int32_t index);

// The chooser's custom colours (0xRRGGBB), initially black (GUI thread only).
uint32_t* CustomColors();

// Start-up and teardown steps: the table is constant, so they only check in
// and out; the custom colours start black again.
void InitColorTable();
void ExitColorTable();

}  // namespace vorlan
