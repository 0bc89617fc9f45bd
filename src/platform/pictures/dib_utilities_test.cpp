/*
 * Checks the DIB helpers against sizes and pixel values worked out by hand. Headers are made
 * either by DibCreate or directly in a 40-byte array, which is enough for the size functions
 * because they read nothing behind the header. The conversion tests write 24-bit pixels and read
 * the converted block back.
 */
#include "platform/pictures/dib_utilities.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/pictures/picture_test_support.h"

namespace vorlan {
namespace {
namespace dib_utilities_test {

TEST(PictureDibTest, CreateFillsHeaderPaletteAndSizes) {
  // Rows of 10 bytes are padded to 12, so the pixels take 120 bytes. With 40 for the header and 16
  // x 4 = 64 for the palette the block has 224.
  DibPtr dib(DibCreate(10, 10, 8, 16));
  ASSERT_TRUE(dib);
  uint8_t* h = dib.get();
  EXPECT_EQ(DibGetLong(h, kDibSizeField), 40);
  EXPECT_EQ(DibGetLong(h, kDibColorsUsedField), 16);
  EXPECT_EQ(DibGetWord(h, kDibPlanesField), 1);
  EXPECT_EQ(DibGetLong(h, kDibImageSizeField), 120);
  EXPECT_EQ(DibGetLong(h, kDibXResolutionField), 2953);
  EXPECT_EQ(DibGetLong(h, kDibYResolutionField), 2953);
  EXPECT_EQ(DibPaletteCount(h), 16);
  EXPECT_EQ(DibRowSize(h), 12);
  EXPECT_EQ(DibTotalSize(h), 224);
  EXPECT_EQ(DibPixelData(h), h + 40 + 64);
  for (int32_t i = 40; i < 224; ++i) ASSERT_EQ(h[i], 0) << i;

  // Colours used are kept only up to 8 bits; the palette then follows the depth.
  DibPtr deep(DibCreate(3, 2, 24, 16));
  EXPECT_EQ(DibGetLong(deep.get(), kDibColorsUsedField), 0);
  EXPECT_EQ(DibPaletteCount(deep.get()), 0);
  // A stored count of 0 at 4 bits stands for the full 2^4 entries.
  DibPtr full(DibCreate(3, 2, 4, 0));
  EXPECT_EQ(DibPaletteCount(full.get()), 16);
}

TEST(PictureDibTest, RowSizes) {
  struct Case {
    int32_t width, bits, row;
  } cases[] = {{5, 24, 16}, {3, 8, 4}, {1, 1, 4}, {33, 1, 8}, {9, 4, 8}, {3, 16, 8}, {0, 24, 0}};
  // The cases sit around the padding: 33 pixels of 1 bit need a second 4-byte unit, 9 pixels of 4
  // bits are 36 bits and also need two, and width 0 gives an empty row.
  for (const Case& c : cases) {
    uint8_t header[40] = {};
    DibInitHeaderEx(header, c.width, 1, c.bits, 0);
    EXPECT_EQ(DibRowSize(header), c.row) << c.width << " x " << c.bits;
  }
}

TEST(PictureDibTest, SizesFromFilesAreCheckedIn64Bits) {
  // Headers as a damaged file could give them: nothing may wrap around.
  struct Case {
    // 0x10000001 pixels of 32 bits make rows of 0x40000004 bytes; 16 of them would wrap to 64 in
    // 32 bits and pass for a small picture.
    int32_t width, height, bits, colorsUsed;
  } cases[] = {
      {-1, 10, 24, 0},          {10, -1, 24, 0},        {0x7FFFFFFF, 0x7FFFFFFF, 24, 0},
      {65536, 65536, 32, 0},    {0x10000001, 16, 32, 0}, {10, 10, 8, -5},
      {10, 10, 8, 0x7FFFFFFF},  {2, 2, 65535, 0},
  };
  for (const Case& c : cases) {
    uint8_t header[40] = {};
    DibInitHeaderEx(header, c.width, c.height, c.bits, 0);
    // Written into the field directly, since DibCreate would refuse such counts before a header
    // exists.
    DibSetLong(header, kDibColorsUsedField, c.colorsUsed);
    EXPECT_EQ(DibTotalSize(header), 0) << c.width << " " << c.height << " " << c.bits;
    // The cases with a bad colour count are left out here: their 10 x 10 pixels of 8 bits are a
    // valid request once the count is 0.
    if (c.colorsUsed == 0) {
      EXPECT_EQ(DibCreate(c.width, c.height, c.bits, 0), nullptr);
    }
  }
  EXPECT_EQ(DibCreate(4, 4, 8, 257), nullptr);
  EXPECT_EQ(DibCreate(4, 4, 8, -1), nullptr);
  EXPECT_EQ(DibCreate(4, 4, 0, 0), nullptr);
}

TEST(PictureDibTest, CopyIsByteForByte) {
  DibPtr dib(DibCreate(7, 3, 8, 4));
  // Varied bytes in palette and pixels make a shifted or shortened copy show up.
  for (int32_t i = 40; i < DibTotalSize(dib.get()); ++i) dib.get()[i] = uint8_t(i * 7);
  DibPtr copy(DibCopy(dib.get()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(std::memcmp(copy.get(), dib.get(), size_t(DibTotalSize(dib.get()))), 0);
  EXPECT_EQ(DibCopy(nullptr), nullptr);
}

TEST(PictureDibTest, GreyWeightsAndRamp) {
  // The single components give 76, 150 and 27, together 253, yet white gives 255, because the
  // products are summed before the shift drops the fraction.
  const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {10, 20, 30}};
  // (77 red + 151 green + 28 blue) >> 8: full components lose the fraction.
  const int32_t expected[] = {76, 150, 27, 255, (77 * 10 + 151 * 20 + 28 * 30) >> 8};
  DibPtr dib(DibCreate(5, 2, 24, 0));
  for (int32_t x = 0; x < 5; ++x) SetDibRgb(dib.get(), x, 1, colours[x]);
  DibPtr grey(DibToGrey(dib.get()));
  ASSERT_TRUE(grey);
  EXPECT_EQ(DibBitCount(grey.get()), 8);
  EXPECT_EQ(DibPaletteCount(grey.get()), 256);
  for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(PaletteEntry(grey.get(), i), (Rgb{i, i, i}));
  for (int32_t x = 0; x < 5; ++x) {
    EXPECT_EQ(IndexAt(grey.get(), x, 1), expected[x]) << x;
    // Row 0 was left black, so a conversion that swapped the rows would fail here.
    EXPECT_EQ(IndexAt(grey.get(), x, 0), 0);
  }
}

TEST(PictureDibTest, FifteenBitPacksRedHighest) {
  DibPtr dib(DibCreate(3, 1, 24, 0));
  SetDibRgb(dib.get(), 0, 0, {255, 0, 0});
  SetDibRgb(dib.get(), 1, 0, {0, 255, 0});
  // Components below 8 vanish and 15 falls to 1, which shows that the low three bits are cut off,
  // not rounded.
  SetDibRgb(dib.get(), 2, 0, {15, 7, 255});
  DibPtr packed(DibTo15Bit(dib.get()));
  ASSERT_TRUE(packed);
  EXPECT_EQ(DibBitCount(packed.get()), 16);
  EXPECT_EQ(DibPaletteCount(packed.get()), 0);
  const uint8_t* p = DibPixelData(packed.get());
  const int32_t words[] = {0x7C00, 0x03E0, (1 << 10) | 31};
  for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(p[2 * x] | p[2 * x + 1] << 8, words[x]) << x;
}

TEST(PictureDibTest, ConversionsRefuseOtherDepths) {
  // Valid apart from its depth, so the depth is what gets it refused.
  DibPtr eight(DibCreate(4, 4, 8, 0));
  EXPECT_EQ(DibToGrey(eight.get()), nullptr);
  EXPECT_EQ(DibTo15Bit(eight.get()), nullptr);
  EXPECT_EQ(DibToGrey(nullptr), nullptr);
}

}  // namespace dib_utilities_test
}  // namespace
}  // namespace vorlan
