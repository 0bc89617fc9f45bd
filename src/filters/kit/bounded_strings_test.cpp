/*
 * Checks that bounded copies and appends cut their text at the buffer's size, and that progress
 * values reach a target as truncated percents. The string cases write into room framed by guard
 * bytes, so a write past either end shows as a changed '#'. The progress cases call a recording
 * target and compare its whole list, so a call too many fails just like a wrong value.
 */
#include "filters/kit/bounded_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filters/kit/progress_percent.h"
#include "platform/os/progress_target.h"

namespace vorlan {
namespace {
namespace bounded_strings_test {

// A buffer with guard bytes on both sides of size bytes of room.
struct Guarded {
  explicit Guarded(int32_t size) : size(size), bytes(size_t(size) + 16, '#') {}
  char* Room() { return &bytes[8]; }
  bool GuardsIntact() const {
    // A terminator written one byte past the room would land at index size + 8, the first guard
    // behind it.
    return bytes.compare(0, 8, "########") == 0 && bytes.compare(size_t(size) + 8, 8, "########") == 0;
  }
  int32_t size;
  std::string bytes;
};

TEST(BoundedStringsTest, CopiesAndAppendsStayWithinTheBuffer) {
  const std::string forty(40, 'a');
  struct Case {
    const char* start;
    std::string source;
    int32_t size;
    bool append;
    std::string expected;
  } cases[] = {
      {"", forty, 37, false, std::string(36, 'a')},
      {"", "Box", 37, false, "Box"},
      {"", "Box", 1, false, ""},
      {"Cube", ".0001", 37, true, "Cube.0001"},
      {"Cube", ".0001", 7, true, "Cube.0"},
      {"abcdef", "xyz", 7, true, "abcdef"},
      {"", "\x80\xff\xe4", 3, false, "\x80\xff"},
  };
  for (const Case& c : cases) {
    Guarded buffer(c.size);
    // This copy is unbounded, so start must fit size - 1 characters: "abcdef" fills a size of 7
    // exactly and leaves an append no room.
    std::strcpy(buffer.Room(), c.start);
    if (c.append) {
      AppendStringBounded(buffer.Room(), c.source.c_str(), c.size);
    } else {
      CopyStringBounded(buffer.Room(), c.source.c_str(), c.size);
    }
    EXPECT_EQ(std::string(buffer.Room()), c.expected) << c.start << " + " << c.source;
    EXPECT_TRUE(buffer.GuardsIntact()) << c.source;
  }
  Guarded none(0);
  CopyStringBounded(none.Room(), "x", 0);
  AppendStringBounded(none.Room(), "x", 0);
  EXPECT_TRUE(none.GuardsIntact()) << "a size of 0 writes nothing";
  // A destination without a terminator in its buffer counts as full.
  Guarded full(4);
  // With all four bytes set, the length found is 4 and the room 4 - 1 - 4 = -1, so nothing is
  // appended.
  std::memset(full.Room(), 'z', 4);
  AppendStringBounded(full.Room(), "x", 4);
  EXPECT_TRUE(full.GuardsIntact());
}

class ProgressLog : public ProgressTarget {
 public:
  void SetProgress(int32_t percent, int32_t show) override { calls.push_back({percent, show}); }
  void StepBusy() override {}
  void ClearStatus() override {}
  std::vector<std::pair<int32_t, int32_t>> calls;
};

TEST(ProgressPercentTest, ShowsTheTruncatedPercentUnlessTheTotalIsZero) {
  ProgressLog log;
  ShowProgressPercent(&log, 1.0f, 3.0f);
  ShowProgressPercent(&log, 2.0f, 3.0f);
  ShowProgressPercent(&log, 5.0f, 0.0f);
  ShowProgressPercent(nullptr, 1.0f, 2.0f);
  ShowProgressPercent(&log, 1e30f, 1e-30f);
  // Zero times infinity is NaN. The list expected below has a single entry, 100, for all the calls
  // after the first two.
  ShowProgressPercent(&log, 0.0f * (1.0f / 0.0f), 1.0f);
  EXPECT_EQ(log.calls, (std::vector<std::pair<int32_t, int32_t>>{{33, 1}, {66, 1}, {100, 1}}));
}

}  // namespace bounded_strings_test
}  // namespace
}  // namespace vorlan
