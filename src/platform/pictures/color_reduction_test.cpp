/*
 * Checks ReduceColors on small 24-bit pictures and MedianCut on a hand-filled histogram. Pixels
 * are written as Rgb, and the results are read back as palette entries and indices. One test
 * compares each index with a plain search over the palette, so the rest can concentrate on which
 * colours a palette gets, how dithering behaves and which input is refused.
 */
#include "platform/pictures/color_reduction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "platform/pictures/picture_test_support.h"

namespace vorlan {
namespace {
namespace color_reduction_test {

// Red sits in bits 10-14, green in 5-9 and blue in 0-4; shifting left by 3 gives the lowest colour
// of the cell. Cell 1057 = 1024 + 32 + 1 becomes {8, 8, 8}, and a full component of 31 becomes
// 248.
Rgb CellColour(int32_t cell) { return {(cell >> 10) << 3, ((cell >> 5) & 31) << 3, (cell & 31) << 3}; }

// One pixel per 15-bit cell, in a 256 x 128 picture.
DibPtr AllCells() {
  DibPtr dib(DibCreate(256, 128, 24, 0));
  for (int32_t cell = 0; cell < kHistogramCells; ++cell) {
    SetDibRgb(dib.get(), cell % 256, cell / 256, CellColour(cell));
  }
  return dib;
}

// Squared distance over all n entries. The strict comparison leaves a tie, or a repeated entry,
// with the lowest index, so ReduceColors has to settle ties the same way. The start value lies
// above the largest possible distance, 3 x 255 x 255 = 195075.
int32_t BruteNearest(uint8_t* result, int32_t n, Rgb c) {
  int32_t best = 0;
  int32_t bestDistance = 1 << 30;
  for (int32_t i = 0; i < n; ++i) {
    const Rgb e = PaletteEntry(result, i);
    const int32_t d = (c.r - e.r) * (c.r - e.r) + (c.g - e.g) * (c.g - e.g) + (c.b - e.b) * (c.b - e.b);
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return best;
}

TEST(ColorReductionTest, EveryCellGoesToTheNearestEntry) {
  DibPtr dib = AllCells();
  // Option 0 picks the most frequent colours. Here each cell holds one pixel, so that choice
  // consists of nothing but ties.
  const int32_t options[] = {0, REDUCE_MEDIAN_CUT, REDUCE_STANDARD_PALETTE};
  for (int32_t n : {2, 16, 256}) {
    for (int32_t option : options) {
      DibPtr result(ReduceColors(dib.get(), n, option));
      ASSERT_TRUE(result);
      EXPECT_EQ(DibPaletteCount(result.get()), n);
      for (int32_t cell = 0; cell < kHistogramCells; ++cell) {
        const int32_t index = IndexAt(result.get(), cell % 256, cell / 256);
        // An assertion rather than an expectation, so the first wrong cell ends the test instead
        // of flooding the log with thousands of failures.
        ASSERT_EQ(index, BruteNearest(result.get(), n, CellColour(cell)))
            << "cell " << cell << " n " << n << " option " << option;
      }
    }
  }
}

// This palette does not depend on the picture: the flat grey of 90 leaves no trace in the entries
// checked.
TEST(ColorReductionTest, StandardPalette) {
  DibPtr dib = FlatDib(4, 4, {90, 90, 90});
  DibPtr two(ReduceColors(dib.get(), 2, REDUCE_STANDARD_PALETTE));
  EXPECT_EQ(PaletteEntry(two.get(), 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(PaletteEntry(two.get(), 1), (Rgb{255, 255, 255}));
  DibPtr full(ReduceColors(dib.get(), 256, REDUCE_STANDARD_PALETTE));
  // The expected values fit an index with red in bits 0-2, green in 3-5 and blue in 6-7: 154 = 2 +
  // 8 x 3 + 64 x 2 gives 2 x 32, 3 x 32 and 2 x 64. Entry 255 is full white, although the same
  // steps would end at {224, 224, 192}.
  EXPECT_EQ(PaletteEntry(full.get(), 154), (Rgb{64, 96, 128}));
  EXPECT_EQ(PaletteEntry(full.get(), 9), (Rgb{32, 32, 0}));
  EXPECT_EQ(PaletteEntry(full.get(), 255), (Rgb{255, 255, 255}));
}

TEST(ColorReductionTest, PopularTakesTheMostFrequentThenRepeatsTheLowestCell) {
  // Six of green, four of red, two of blue.
  DibPtr dib(DibCreate(6, 2, 24, 0));
  for (int32_t i = 0; i < 12; ++i) {
    const Rgb c = i < 6 ? Rgb{0, 200, 0} : i < 10 ? Rgb{200, 0, 0} : Rgb{0, 0, 200};
    SetDibRgb(dib.get(), i % 6, i / 6, c);
  }
  DibPtr result(ReduceColors(dib.get(), 16, 0));
  ASSERT_TRUE(result);
  // 200 is a multiple of 8, so the colours come back unchanged from their 5-bit cells. With 200 >>
  // 3 = 25 the cells are 25 for blue, 800 for green and 25600 for red.
  EXPECT_EQ(PaletteEntry(result.get(), 0), (Rgb{0, 200, 0}));
  EXPECT_EQ(PaletteEntry(result.get(), 1), (Rgb{200, 0, 0}));
  EXPECT_EQ(PaletteEntry(result.get(), 2), (Rgb{0, 0, 200}));
  // Blue has the lowest cell of the three.
  for (int32_t i = 3; i < 16; ++i) EXPECT_EQ(PaletteEntry(result.get(), i), (Rgb{0, 0, 200})) << i;
  EXPECT_EQ(IndexAt(result.get(), 0, 0), 0);
  EXPECT_EQ(IndexAt(result.get(), 0, 1), 1);
  // Entries 3-15 hold the same blue, yet the pixel must get 2, the first of the equal entries.
  EXPECT_EQ(IndexAt(result.get(), 5, 1), 2);
}

TEST(ColorReductionTest, MedianCutWithFewCellsLeavesBlackAtTheEnd) {
  const Rgb colours[] = {{248, 0, 0}, {0, 248, 0}, {0, 0, 248}, {248, 248, 248}};
  DibPtr dib(DibCreate(4, 3, 24, 0));
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) SetDibRgb(dib.get(), x, y, colours[x]);
  // With both options set, median cut decides and the standard palette is ignored.
  DibPtr result(ReduceColors(dib.get(), 16, REDUCE_MEDIAN_CUT | REDUCE_STANDARD_PALETTE));
  ASSERT_TRUE(result);
  // A set, because the order in which the boxes deliver their colours is not part of what is
  // tested.
  std::set<std::vector<int32_t>> found;
  for (int32_t i = 0; i < 4; ++i) {
    const Rgb e = PaletteEntry(result.get(), i);
    found.insert({e.r, e.g, e.b});
  }
  EXPECT_EQ(found, (std::set<std::vector<int32_t>>{{248, 0, 0}, {0, 248, 0}, {0, 0, 248}, {248, 248, 248}}));
  for (int32_t i = 4; i < 16; ++i) EXPECT_EQ(PaletteEntry(result.get(), i), (Rgb{0, 0, 0})) << i;
  // Compared through the palette for the same reason: the index of a colour may vary, its value
  // may not.
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(PaletteEntry(result.get(), IndexAt(result.get(), x, 2)), colours[x]);
}

TEST(ColorReductionTest, MedianCutBoxes) {
  std::vector<int32_t> histogram(kHistogramCells, 0);
  histogram[HistogramCell(0, 0, 0)] = 3;
  histogram[HistogramCell(0, 0, 32)] = 1;
  uint8_t palette[4 * 4] = {};
  // MedianCut appends at used and counts it up, so it goes back to 0 before each call. The last
  // argument matches the pixels inside the box: 4 in most calls, 0 for the empty one.
  int32_t used = 0;
  // One colour: the count-weighted mean, (0 x 3 + 4 x 1) / 4 = 1 on blue.
  MedianCut(histogram.data(), palette, &used, 4, 0, 31, 0, 31, 0, 31, 1, 4);
  ASSERT_EQ(used, 1);
  EXPECT_EQ(palette[0], 1 << 3);
  // Two colours: on equal extents red is cut, and its first slice holds all;
  // in a box long only in blue, half the pixels lie in the first slice.
  used = 0;
  MedianCut(histogram.data(), palette, &used, 4, 0, 31, 0, 31, 0, 31, 2, 4);
  EXPECT_EQ(used, 1);
  used = 0;
  // Blue 0 holds 3 of the 4 pixels, which already covers half, so the cut falls behind it. The
  // second box keeps blue 4, written as 4 x 8 = 32.
  MedianCut(histogram.data(), palette, &used, 4, 0, 0, 0, 0, 0, 31, 2, 4);
  ASSERT_EQ(used, 2);
  EXPECT_EQ(palette[0], 0);
  EXPECT_EQ(palette[4], 32);
  // An empty box adds nothing; the capacity is never passed.
  used = 0;
  MedianCut(histogram.data(), palette, &used, 4, 5, 31, 0, 31, 0, 31, 4, 0);
  EXPECT_EQ(used, 0);
  used = 0;
  // 256 colours are asked for, but the palette has room for one entry.
  MedianCut(histogram.data(), palette, &used, 1, 0, 31, 0, 31, 0, 31, 256, 4);
  EXPECT_EQ(used, 1);
}

TEST(ColorReductionTest, DiffusionDithersOnlyWhatLiesBetweenEntries) {
  // On a palette colour: no error, every pixel the same entry.
  DibPtr exact = FlatDib(16, 16, {64, 96, 128});
  // Taken before the reduction, because diffusion has to carry errors between pixels and must not
  // do so in the caller's block.
  DibPtr before(DibCopy(exact.get()));
  DibPtr flat(ReduceColors(exact.get(), 256, REDUCE_STANDARD_PALETTE | REDUCE_ERROR_DIFFUSION));
  ASSERT_TRUE(flat);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(IndexAt(flat.get(), x, y), 154);
  // The caller's picture is not touched.
  EXPECT_EQ(std::memcmp(before.get(), exact.get(), size_t(DibTotalSize(exact.get()))), 0);

  // Between entries: a mix whose mean approaches the colour.
  DibPtr grey = FlatDib(16, 16, {16, 16, 16});
  DibPtr dithered(ReduceColors(grey.get(), 256, REDUCE_STANDARD_PALETTE | REDUCE_ERROR_DIFFUSION));
  std::set<int32_t> indices;
  int64_t redSum = 0;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      indices.insert(IndexAt(dithered.get(), x, y));
      redSum += PaletteEntry(dithered.get(), IndexAt(dithered.get(), x, y)).r;
    }
  EXPECT_GT(indices.size(), 1u);
  // Red 16 lies halfway between the levels 0 and 32. Without dithering the mean would be one of
  // those two, 16 away from the target, so a tolerance of 4 tells the cases apart.
  EXPECT_NEAR(double(redSum) / 256, 16.0, 4.0);
}

TEST(ColorReductionTest, RefusesWhatItCannotReduce) {
  DibPtr dib = FlatDib(2, 2, {1, 2, 3});
  EXPECT_EQ(ReduceColors(dib.get(), 0, 0), nullptr);
  EXPECT_EQ(ReduceColors(dib.get(), 257, 0), nullptr);
  // A well-formed DIB, refused for its depth alone.
  DibPtr eight(DibCreate(2, 2, 8, 0));
  EXPECT_EQ(ReduceColors(eight.get(), 16, 0), nullptr);
  EXPECT_EQ(ReduceColors(nullptr, 16, 0), nullptr);
}

}  // namespace color_reduction_test
}  // namespace
}  // namespace vorlan
