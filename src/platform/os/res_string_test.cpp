/*
 * Checks message lookup against the real generated tables, so the expected texts depend on entries
 * 5 and 12. It also checks the rules the lookup code relies on but does not test itself: order,
 * unique ids and text length.
 */
#include "platform/os/res_string.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/path.h"
#include "platform/os/resource_data.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {
namespace res_string_test {

TEST(ResString, BarsBecomeCarriageReturns) {
  EXPECT_STREQ(GetResString(12), "Not enough memory!\rRepeat?");
  EXPECT_STREQ(GetResString(5), "Not enough memory...");
  char buffer[kResStringSize];
  EXPECT_EQ(LoadResString(12, buffer), 1);
  EXPECT_STREQ(buffer, "Not enough memory!\rRepeat?");
  EXPECT_STREQ(FindResString(12), "Not enough memory!|Repeat?");
}

TEST(ResString, MissingIdsGiveTheStandIn) {
  // INT32_MAX, being absent, drives the search to the table's end, where no entry may be read.
  for (int32_t id : {-1, 999999, INT32_MAX}) {
    EXPECT_STREQ(GetResString(id), "String not found");
    char buffer[kResStringSize] = "untouched";
    EXPECT_EQ(LoadResString(id, buffer), 0);
    EXPECT_STREQ(buffer, "String not found");
    EXPECT_EQ(FindResString(id), nullptr);
  }
}

TEST(ResString, TableIsSortedUniqueAndFitsTheBuffers) {
  ASSERT_GT(kStringTableCount, 0);
  for (int32_t i = 0; i < kStringTableCount; ++i) {
    // Strictly less than 256, which leaves room for the terminator.
    EXPECT_LT(std::strlen(kStringTable[i].text), static_cast<size_t>(kResStringSize));
    if (i > 0) {
      // Strict order proves sorting and uniqueness at once; the binary search in FindResString
      // needs the sorting.
      EXPECT_LT(kStringTable[i - 1].id, kStringTable[i].id);
    }
  }
}

TEST(ResString, SignsAndFormattedEntries) {
  EXPECT_STREQ(GetDegreeSign(), "\xB0");
  EXPECT_STREQ(GetPercentSign(), "%");
  char out[kResStringSize];
  FormatResString(out, 5);
  EXPECT_STREQ(out, "Not enough memory...");
  // The message replaces everything from the dot on, so "pic" is kept and ".tif" goes.
  char path[kMaxPath] = "pic.tif";
  SetSuffixFromString(path, 5);
  EXPECT_STREQ(path, "picNot enough memory...");
}

TEST(ResString, CursorPicturesAreComplete) {
  // At 16 pixels a row takes 2 bytes, hence 2 * height = 32 bytes in the pixel loop.
  for (int32_t id : {376, 377, 378}) {
    const CursorPicture* found = nullptr;
    for (int32_t i = 0; i < kCursorPictureCount; ++i)
      if (kCursorPictures[i].id == id) found = &kCursorPictures[i];
    ASSERT_NE(found, nullptr) << id;
    EXPECT_EQ(found->width, 16);
    EXPECT_EQ(found->height, 16);
    EXPECT_LT(found->hotX, found->width);
    EXPECT_LT(found->hotY, found->height);
    // Every black pixel is opaque.
    for (int32_t i = 0; i < 2 * found->height; ++i)
      EXPECT_EQ(found->bits[i] & ~found->mask[i], 0) << id;
  }
}

}  // namespace res_string_test
}  // namespace
}  // namespace vorlan
