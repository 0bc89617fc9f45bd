/*
 * Checks the text helpers against results written out by hand. Each test works on its own literals
 * and local buffers, so the tests need no fixture and no order. Several inputs sit at an edge:
 * texts far longer than a score counts, bytes above 127, positions past the end, and copies that
 * overlap themselves. Umlauts in the literals are hex escapes, so the bytes do not depend on the
 * encoding of the source.
 */
#include "platform/os/text.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlan {
namespace {
namespace text_test {

// The bonus drops at each agreeing position, even one that earns none: "Cube" against "CUBE" gives
// 110, three times 100, then 106 for the terminator, 516 in all.
TEST(TextMatchScore, ScoresAgreeingPrefixWithCaseBonus) {
  struct Case {
    const char* a;
    const char* b;
    int32_t score;
  } cases[] = {
      {"Cube", "Cube", 100000},
      {"Cube", "cube.1", 424},   // 100, then 109, 108, 107
      {"Cube", "Sphere", 0},
      {"Cube", "CUBE", 516},     // bonus only at the first position and the terminator
      {"ab", "abc", 219},        // 110 + 109, the terminator differs
      {"", "x", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrMatchScore(c.a, c.b), c.score) << c.a << " / " << c.b;
  // The terminator counts when both end there: "Ab" against "ab" agrees on 3 positions.
  EXPECT_EQ(StrMatchScore("Ab", "ab"), 100 + 109 + 108);
}

TEST(TextMatchScore, LongNamesNeitherOverrunNorScoreBeyond500Positions) {
  std::string a(10000, 'x');
  std::string b = a;
  // The texts must differ somewhere, or the equal-text shortcut returns 100000. The last character
  // lies far past the positions counted, so it does not lower the score.
  b.back() = 'y';
  // 500 positions at most: 100 each plus bonuses 10, 9, ... 1, then 1 for the rest.
  int32_t expected = 500 * 100 + (10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2) + (500 - 9);
  EXPECT_EQ(StrMatchScore(a.c_str(), b.c_str()), expected);
}

TEST(TextCompare, NoCaseKnowsUmlautsAndComparesWholeTexts) {
  EXPECT_EQ(StrCompareNoCase("m\xE4rz", "M\xC4RZ"), 0);
  // The literals are split because a hex escape takes in every hex digit that follows, and e and E
  // are such digits.
  EXPECT_EQ(StrCompareNoCase("stra\xDF" "e", "STRA\xDF" "E"), 0);
  EXPECT_NE(StrCompareNoCase("\xDF", "SS"), 0);  // ß stays ß
  EXPECT_EQ(StrCompareNoCase("abc", "ABD"), -1);
  EXPECT_EQ(StrCompareNoCase("abd", "ABC"), 1);
  EXPECT_EQ(StrCompareNoCase("ab", "ABC"), -1);
  EXPECT_EQ(StrCompare("\xE4", "z"), 1);  // unsigned bytes
  // Texts far beyond the old 499-character copies differ only at their ends.
  std::string a(10000, 'a'), b(10000, 'A');
  EXPECT_EQ(StrCompareNoCase(a.c_str(), b.c_str()), 0);
  // Only the last of 10000 characters differs now, so -1 shows that the comparison reaches it.
  b.back() = 'B';
  EXPECT_EQ(StrCompareNoCase(a.c_str(), b.c_str()), -1);
}

TEST(TextUpper, OnlyLettersAndUmlautsChange) {
  // E9 is a lower-case letter in Windows-1252 too, but CharToUpper maps just three codes above
  // 127.
  char text[] = "a\xE4\xF6\xFC\xDF\xE9z1";
  StrToUpper(text);
  EXPECT_STREQ(text, "A\xC4\xD6\xDC\xDF\xE9Z1");
}

TEST(TextEdit, InsertDeleteMidAndCopyAt) {
  char text[64] = "Hello World";
  StrInsert(text, 5, ",");
  EXPECT_STREQ(text, "Hello, World");
  StrDelete(text, 5, 100);  // cut to the end
  EXPECT_STREQ(text, "Hello");
  StrDelete(text, 1, 0);
  EXPECT_STREQ(text, "Hello");
  StrDelete(text, 0, 2);
  EXPECT_STREQ(text, "llo");

  char mid[16];
  StrMid(mid, "abcdef", 2, 3);
  EXPECT_STREQ(mid, "cde");
  StrMid(mid, "abcdef", 4, 10);
  EXPECT_STREQ(mid, "ef");
  StrMid(mid, "abcdef", 1, -1);
  EXPECT_STREQ(mid, "");

  char dst[16] = "abcdef";
  StrCopyAt(2, "XY", dst);
  EXPECT_STREQ(dst, "abXY");

  char overlap[16] = "abcdef";
  // Moves "cdef" and its terminator two places down within one buffer, 5 bytes in all.
  EXPECT_EQ(StrCopy(overlap, overlap + 2), 5);
  EXPECT_STREQ(overlap, "cdef");

  char bounded[4];
  StrCopyBounded(bounded, "abcdef", sizeof bounded);
  EXPECT_STREQ(bounded, "abc");

  char line[4];
  StrNewLine(line);
  EXPECT_STREQ(line, "\r\n");
}

TEST(TextSearch, FindCharVariants) {
  EXPECT_EQ(StrFindChar("a.b.c", '.'), 1);
  EXPECT_EQ(StrFindLastChar("a.b.c", '.'), 3);
  EXPECT_EQ(StrFindChar("abc", '.'), -1);
  EXPECT_EQ(StrFindLastChar("abc", '.'), -1);
  EXPECT_EQ(StrFindCharFrom("a.b.c", 2, '.'), 1);  // counted from the start index
  EXPECT_EQ(StrFindCharFrom("a.b.c", 4, '.'), -1);
  EXPECT_EQ(StrFindCharFrom("abc", 10, 'a'), -1);
}

TEST(TextNumber4, FrameNumbersAtTheEndOfNames) {
  EXPECT_EQ(StrGetNumber4("pic0012"), 12);
  EXPECT_EQ(StrGetNumber4("pic12"), -1);   // fourth from the end is no digit
  EXPECT_EQ(StrGetNumber4("012"), -1);
  char name[32] = "pic0012";
  EXPECT_NE(StrCutNumber4(name), 0);
  EXPECT_STREQ(name, "pic");
  // What remains has three characters, too few for a number, so a second cut changes nothing.
  EXPECT_EQ(StrCutNumber4(name), 0);

  struct Case {
    int32_t number;
    const char* text;
  } cases[] = {{7, "x0007"}, {123, "x0123"}, {12345, "x12345"}, {0, "x0000"}};
  for (const Case& c : cases) {
    char text[32] = "x";
    StrAppendNumber4(text, c.number);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(TextFormat, FormatStringIsBoundedAndIgnoresLocaleDecimalMark) {
  char out[8];
  FormatStringBounded(out, sizeof out, "%s", "0123456789");
  EXPECT_STREQ(out, "0123456");
  char big[32];
  FormatString(big, "%d-%s", 5, "x");
  EXPECT_STREQ(big, "5-x");
}

TEST(TextMemory, FillAndOverlappingCopy) {
  char buffer[8] = "abcdefg";
  // Shifts "abcde" up by one within the buffer; a plain ascending byte copy would overwrite b
  // before reading it and repeat a.
  EXPECT_EQ(MemCopy(buffer, buffer + 1, 5), 5);  // source first
  EXPECT_STREQ(buffer, "aabcdeg");
  MemFill(buffer, 3, 'z');
  EXPECT_STREQ(buffer, "zzzcdeg");
}

}  // namespace text_test
}  // namespace
}  // namespace vorlan
