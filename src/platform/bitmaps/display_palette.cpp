/*
 * Builds one fixed 256-colour palette and two lookup tables from colour to palette entry, once,
 * and hands out pointers into them. Every accessor goes through GetTables, so no start-up call has
 * to come first. InitDisplay also opens the blit service, which ExitDisplay closes.
 */
#include "platform/bitmaps/display_palette.h"

#include "platform/bitmaps/draw_dib.h"

namespace vorlan {

namespace {

// The standard static colours of the first and last ten entries.
constexpr uint8_t kStaticColors[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

struct Tables {
  uint8_t quads[256 * 4] = {};
  uint8_t cube[kCubeLevels * kCubeLevels * kCubeLevels] = {};
  uint8_t inverse[8 * 8 * 8] = {};

  Tables() {
    for (int i = 0; i < 20; ++i) {
      // The second ten land at the top: i = 10 goes to entry 246 and i = 19 to 255.
      const int entry = i < 10 ? i : 236 + i;
      SetEntry(entry, kStaticColors[i][0], kStaticColors[i][1], kStaticColors[i][2]);
    }
    for (int b = 0; b < kCubeLevels; ++b) {
      for (int g = 0; g < kCubeLevels; ++g) {
        for (int r = 0; r < kCubeLevels; ++r) {
          // Red runs fastest in the palette but slowest in the cube table: levels (1, 0, 0) are
          // entry 11, found at cube[36]. The last cube entry is 225, so 226 to 245 stay black.
          const int entry = kCubeFirstEntry + r + 6 * g + 36 * b;
          SetEntry(entry, r * 51, g * 51, b * 51);
          cube[r * 36 + g * 6 + b] = uint8_t(entry);
        }
      }
    }
    // This must follow the cube loop, because Nearest reads the finished cube table.
    for (int r = 0; r < 8; ++r) {
      for (int g = 0; g < 8; ++g) {
        for (int b = 0; b < 8; ++b) inverse[r * 64 + g * 8 + b] = uint8_t(Nearest(36 * r, 36 * g, 36 * b));
      }
    }
  }

  void SetEntry(int entry, int r, int g, int b) {
    quads[entry * 4] = uint8_t(b);
    quads[entry * 4 + 1] = uint8_t(g);
    quads[entry * 4 + 2] = uint8_t(r);
    quads[entry * 4 + 3] = 0;
  }

  int Nearest(int r, int g, int b) const {
    // Cube levels lie 51 apart, and adding 25 rounds to the nearer one: 25 gives level 0, 26 gives
    // level 1 and 255 gives level 5.
    return cube[(r + 25) / 51 * 36 + (g + 25) / 51 * 6 + (b + 25) / 51];
  }
};

const Tables& GetTables() {
  // A function-local static is constructed once even when several threads arrive together, and its
  // tables stay put afterwards.
  static const Tables tables;
  return tables;
}

int32_t Level(int32_t c) {
  if (c < 0) c = 0;
  if (c > 255) c = 255;
  return (c + 25) / 51;
}

}  // namespace

void BuildDisplayPalette() { GetTables(); }

const uint8_t* DisplayPaletteQuads() { return GetTables().quads; }
const uint8_t* CubeIndexTable() { return GetTables().cube; }
const uint8_t* InverseColorTable() { return GetTables().inverse; }

int32_t NearestCubeColor(int32_t r, int32_t g, int32_t b) {
  return GetTables().cube[Level(r) * 36 + Level(g) * 6 + Level(b)];
}

void InitDisplay() {
  BuildDisplayPalette();
  OpenDrawDib();
}

void ExitDisplay() { CloseDrawDib(); }

}  // namespace vorlan
