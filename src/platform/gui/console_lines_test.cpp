/*
 * Checks how appended text is split into lines, how the ring drops its oldest lines, and how
 * records are allocated and freed. Most tests append text to a fresh list and compare the lines in
 * use, read through InUse, with the expected strings.
 */
#include "platform/gui/console_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/memory.h"

namespace vorlan {
namespace {
namespace console_lines_test {

// Copies the texts of records 0 to Current() and checks on the way that each stored length agrees
// with its terminated text. Records allocated but not yet reached are left out.
std::vector<std::string> InUse(const ConsoleLines& lines) {
  std::vector<std::string> out;
  int32_t n = 0;
  for (ConsoleLine* line = lines.First(); line && n <= lines.Current(); line = line->next, ++n) {
    EXPECT_EQ(int32_t(std::string(line->text).size()), line->length);
    out.emplace_back(line->text);
  }
  return out;
}

TEST(ConsoleLines, LineFeedsEndLinesAndOtherControlsAreDropped) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // A closing line feed already opens the next line, which is why the first case ends with an
  // empty string.
  const Case cases[] = {
      {"a\nb\n", {"a", "b", ""}},
      {"a\tb\rc", {"abc"}},
      {"\x01\x1F"
       "x\n\ny",
       {"x", "", "y"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    ConsoleLines lines;
    ASSERT_TRUE(lines.Allocate());
    lines.Append(c.text);
    EXPECT_EQ(InUse(lines), c.lines) << c.text;
  }
}

TEST(ConsoleLines, AppendsContinueTheCurrentLineAndMarkItForMeasuring) {
  ConsoleLines lines;
  ASSERT_TRUE(lines.Allocate());
  // False because the text only extends the first line; the next call contains a line feed and so
  // returns true.
  EXPECT_FALSE(lines.Append("ab"));
  EXPECT_TRUE(lines.Append("c\nd"));
  EXPECT_EQ(InUse(lines), (std::vector<std::string>{"abc", "d"}));
  EXPECT_EQ(lines.First()->width, -1);
  EXPECT_EQ(lines.First()->next->width, -1);
}

TEST(ConsoleLines, ALongLineWrapsInto255CharacterLines) {
  ConsoleLines lines;
  ASSERT_TRUE(lines.Allocate());
  std::string text(300, 'x');
  text += "\nnext\n";
  EXPECT_TRUE(lines.Append(text.c_str()));
  EXPECT_EQ(InUse(lines), (std::vector<std::string>{std::string(255, 'x'), std::string(45, 'x'), "next", ""}));

  // Exactly a full line before its line feed begins no empty line.
  ConsoleLines exact;
  ASSERT_TRUE(exact.Allocate());
  exact.Append((std::string(255, 'e') + "\nz").c_str());
  EXPECT_EQ(InUse(exact), (std::vector<std::string>{std::string(255, 'e'), "z"}));

  // A text of 100,000 characters fills the ring with full lines and keeps its
  // end; one of control characters only adds nothing.
  ConsoleLines huge;
  ASSERT_TRUE(huge.Allocate());
  std::string big(100000, 'y');
  // A different last character shows that the end of the text survives, not just some part of it.
  big.back() = 'Z';
  huge.Append(big.c_str());
  std::string controls(100000, '\x07');
  EXPECT_FALSE(huge.Append(controls.c_str()));
  const std::vector<std::string> shown = InUse(huge);
  ASSERT_EQ(shown.size(), 81u);
  EXPECT_EQ(shown[0].size(), 255u);
  // 100,000 characters make 392 full lines and a rest of 40, which stands in the last record.
  EXPECT_EQ(shown[80].size(), 100000u % 255u);
  EXPECT_EQ(shown[80].back(), 'Z');
}

TEST(ConsoleLines, TheRingKeepsTheLast81Lines) {
  ConsoleLines lines;
  ASSERT_TRUE(lines.Allocate());
  for (int i = 0; i < 200; ++i) lines.Append(("line " + std::to_string(i) + "\n").c_str());
  const std::vector<std::string> shown = InUse(lines);
  ASSERT_EQ(shown.size(), 81u);
  EXPECT_EQ(shown[0], "line 120");
  EXPECT_EQ(shown[79], "line 199");
  EXPECT_EQ(shown[80], "");
  // Walks the whole list to show that turning the ring neither loses nor adds a record.
  int records = 0;
  for (ConsoleLine* line = lines.First(); line; line = line->next) ++records;
  EXPECT_EQ(records, 81);
}

TEST(ConsoleLines, RecordsAreTaggedAndFreedAndAShortListStillTurns) {
  // Usage is compared with this starting count, so blocks that already carry the tag do not
  // matter.
  const int64_t before = MemGetTagUsage(ConsoleLines::kTag).blocks;
  {
    ConsoleLines lines;
    ASSERT_TRUE(lines.Allocate());
    EXPECT_EQ(MemGetTagUsage(ConsoleLines::kTag).blocks - before, 81);
  }
  EXPECT_EQ(MemGetTagUsage(ConsoleLines::kTag).blocks, before);

  // The third allocation fails: the list holds two records and turns over them.
  SetAllocFailureCountdown(3);
  ConsoleLines lines;
  EXPECT_TRUE(lines.Allocate());
  SetAllocFailureCountdown(0);
  lines.Append("a\nb\nc\nd");
  // a and b fill the two records; c then takes over the record of a, and d that of b.
  EXPECT_EQ(InUse(lines), (std::vector<std::string>{"c", "d"}));

  ConsoleLines none;
  SetAllocFailureCountdown(1);
  EXPECT_FALSE(none.Allocate());
  SetAllocFailureCountdown(0);
  // Without a record, Append returns before it touches the list.
  EXPECT_FALSE(none.Append("text"));
}

}  // namespace console_lines_test
}  // namespace
}  // namespace vorlan
