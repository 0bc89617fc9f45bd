/*
 * Checks the byte-order helpers against byte arrays written out by hand, first reordering in place
 * and by copy, then reading reals and splitting them into stored doubles.
 */
#include "platform/os/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vorlan {
namespace {
namespace byte_order_test {

TEST(ByteOrder, SwapsInPlaceAndInCopies) {
  uint8_t longs[] = {1, 2, 3, 4, 5, 6, 7, 8};
  SwapLongs(longs, 2);
  const uint8_t swappedLongs[] = {4, 3, 2, 1, 8, 7, 6, 5};
  EXPECT_EQ(std::memcmp(longs, swappedLongs, 8), 0);
  // Reversing the bytes a second time undoes the first, so the stored form of the swapped values
  // is the starting bytes again.
  SwapLongsToStored(longs, 2);
  const uint8_t original[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(std::memcmp(longs, original, 8), 0);

  uint8_t words[] = {1, 2, 3, 4};
  SwapWords(words, 2);
  const uint8_t swappedWords[] = {2, 1, 4, 3};
  EXPECT_EQ(std::memcmp(words, swappedWords, 4), 0);

  uint8_t copy[8] = {};
  CopySwapLongs(original, copy, 2);
  EXPECT_EQ(std::memcmp(copy, swappedLongs, 8), 0);

  uint8_t le[] = {1, 2, 3, 4};
  // The count is in values, not bytes: the same four bytes are one long or two words.
  SwapLongsLE(le, 1);
  SwapWordsLE(le, 2);
  EXPECT_EQ(le[0], 1);
}

TEST(ByteOrder, ReadsBigEndianRealsAndWritesDoublesInHalves) {
  const uint8_t one[] = {0x3F, 0x80, 0x00, 0x00};
  EXPECT_EQ(ReadFloatBE(one), 1.0f);
  const uint8_t minusTwo[] = {0xC0, 0x00, 0x00, 0x00};
  EXPECT_EQ(ReadFloatBE(minusTwo), -2.0f);

  // 1.5 is 0x3FF8000000000000: the low half (zero) first, then the high half.
  const float reals[] = {1.5f, -0.25f};
  uint8_t doubles[16];
  RealsToDoublesBE(reals, doubles, 2);
  const uint8_t expected[] = {0, 0, 0, 0, 0x3F, 0xF8, 0, 0};
  EXPECT_EQ(std::memcmp(doubles, expected, 8), 0);
  EXPECT_EQ(ReadDoubleBE(doubles), 1.5);
  // Each stored double takes 8 bytes, so the second one begins at offset 8.
  EXPECT_EQ(ReadDoubleBE(doubles + 8), -0.25);
}

}  // namespace byte_order_test
}  // namespace
}  // namespace vorlan
