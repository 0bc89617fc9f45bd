/*
 * Holds the constant drawing colours and the one writable array of custom colours. CustomColors
 * hands out the array itself, so what a caller writes there stays until InitColorTable zeroes it.
 */
#include "platform/gui/color_table.h"

namespace vorlan {
namespace {

constexpr uint32_t kTable[kColorTableSize] = {
    0x000000, 0x000000, 0xFFFFFF, 0xC0C0C0, 0xFF8080, 0x80FF80, 0x8080FF,
    0xFFFF80, 0x808080, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x646464,
    0x800000, 0x008000, 0x000080, 0x808000, 0x000000, 0x000000,
};

uint32_t customColors[kCustomColorCount] = {};

}  // namespace

uint32_t ColorTableRgb(int32_t index) {
  return index >= 0 && index < kColorTableSize ? kTable[index] : kTable[0];
}

uint32_t* CustomColors() { return customColors; }

void InitColorTable() {
  for (uint32_t& c : customColors) c = 0;
}

void ExitColorTable() {}

}  // namespace vorlan
