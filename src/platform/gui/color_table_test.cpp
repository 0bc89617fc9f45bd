/*
 * Checks the colour lookup inside the table and beyond both ends, and the reset of the custom
 * colours.
 */
#include "platform/gui/color_table.h"

#include <gtest/gtest.h>

namespace vorlan {

TEST(ColorTableTest, EntriesAndOutOfRangeIndices) {
  struct Case {
    int32_t index;
    uint32_t rgb;
  } cases[] = {
      {0, 0x000000}, {2, 0xFFFFFF}, {3, 0xC0C0C0}, {6, 0x8080FF},  {13, 0x646464},
      {16, 0x000080}, {17, 0x808000}, {19, 0x000000}, {20, 0x000000}, {25, 0x000000},
      {-1, 0x000000},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorTableRgb(c.index), c.rgb) << c.index;
}

TEST(ColorTableTest, CustomColoursStartBlack) {
  // The array starts out zero, so a colour is written first to make the reset visible.
  CustomColors()[3] = 0x123456;
  InitColorTable();
  for (int32_t i = 0; i < kCustomColorCount; ++i) EXPECT_EQ(CustomColors()[i], 0u);
  ExitColorTable();
}

}  // namespace vorlan
