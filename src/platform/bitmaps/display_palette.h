#pragma once
// The process display palette: the first and last ten static colours around a
// 6 x 6 x 6 colour cube, with the tables the 8-bit pixel writer and the DIB
// sections use. The display itself is true colour, so the palette only decides
// which colours 8-bit pictures may hold.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kCubeFirstEntry = 10;
inline constexpr int32_t kCubeLevels = 6;

// Fills the tables; InitDisplay calls it, and they are filled on first use too,
// so workers and tests that never start the display see the same colours.
void BuildDisplayPalette();
// 256 entries of blue, green, red, 0.
const uint8_t* DisplayPaletteQuads();
// Palette entry of cube levels (r, g, b), 0..5 each, at r x 36 + g x 6 + b.
const uint8_t* CubeIndexTable();
// Palette entry for 3-bit levels (r, g, b) at r x 64 + g x 8 + b.
const uint8_t* InverseColorTable();
// Palette entry of the cube colour nearest to the components 0..255.
int32_t NearestCubeColor(int32_t r, int32_t g, int32_t b);

// Start-up and teardown of the display palette and the blit service.
void InitDisplay();
void ExitDisplay();

}  // namespace vorlan
