/*
 * Checks the panel arithmetic and texts against numbers worked out by hand. The cases build a
 * TesterState, change a few fields and call ComposeFields again, so later expectations depend on
 * the estimate that earlier calls stored in the state.
 */
#include "cartridge_tester/panel_values.h"

#include <gtest/gtest.h>

#include "cartridge_tester/tester_state.h"
#include "cartridge_tester/tester_texts.h"

namespace krt {
namespace {
namespace panel_values_test {

TEST(KrtPanelValues, UsedFractionOfBothPoolKinds) {
  struct Case {
    uint32_t total;
    int32_t remaining;
    uint32_t fraction;
  } cases[] = {
      {kZipPoolTotal, 63, 2147483646u},
      {kZipPoolTotal, 126, 0},
      {kZipPoolTotal, 0, 0xFFFFFFFFu / 126 * 126},
      // More spares than the pool holds count as none used, not as full.
      {kZipPoolTotal, 130, 0},
      {kJazPoolTotal, 3000, 0},
      {kJazPoolTotal, 2557, 0},
      {kJazPoolTotal, -5, 0xFFFFFFFFu / 2557 * 2557},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UsedFraction(c.total, c.remaining), c.fraction) << c.total << " " << c.remaining;
  // 2147483646 is just under one half, so 396 * fraction / 2^32 falls just short of 198 and passes
  // only if the result is rounded.
  EXPECT_EQ(BarFillWidth(395, 2147483646u), 198);
  EXPECT_EQ(FractionPercent(2147483646u), 50);
  EXPECT_EQ(BarFillWidth(395, 0), 0);
  // A full bar is one pixel more than the width passed in.
  EXPECT_EQ(BarFillWidth(395, 0xFFFFFFFFu), 396);
  EXPECT_EQ(FractionPercent(0xFFFFFFFFu), 100);
}

TEST(KrtPanelValues, FieldsOfAFreshAndARunningTest) {
  TesterState s;
  s.cartridge.lastSector = 196607;
  s.test.testState = 1;
  s.test.position = 500;
  PanelFields f = ComposeFields(s);
  EXPECT_EQ(f.position, std::string("500") + PositionSeparator() + "196607");
  EXPECT_EQ(f.remaining, IdleText());
  EXPECT_EQ(f.error, "None");

  s.test.testState = 0;
  // With no test running and none ended, the position reads 0 although 500 is still stored.
  EXPECT_EQ(ComposeFields(s).position, std::string("0") + PositionSeparator() + "0");

  s.test.testState = 3;
  s.test.chunkEnd = 627;
  s.test.elapsed = 10;
  s.test.progress = 0x40000000;  // a quarter
  f = ComposeFields(s);
  EXPECT_EQ(f.position, std::string("500") + PositionSeparator() + "627");
  EXPECT_EQ(f.remaining, EstimatingText());  // not yet 15 s since the last estimate

  // elapsed * 2^32 overflows 32 bits: a quarter done after 100 s leaves 300 s.
  s.test.elapsed = 100;
  // 100 s is more than 15 s past the stored estimate time, so this call renews the estimate: 100 *
  // 2^32 / 2^30 = 400 s in total.
  f = ComposeFields(s);
  EXPECT_EQ(s.test.estimateTotal, 400u);
  EXPECT_EQ(f.remaining, "0:05:00");
  EXPECT_EQ(f.elapsed, "0:01:40");

  // The retried sector replaces the whole "500 to 627" pair, though the test is still in state 3.
  s.test.retrySector = 512;
  s.test.softErrors = 2;
  s.test.firmErrors = 3;
  s.test.hardErrors = 4;
  s.test.lastError = 0x123456;
  f = ComposeFields(s);
  EXPECT_EQ(f.position, "512");
  EXPECT_EQ(f.counts[3], "9");
  EXPECT_EQ(f.error, "Unknown Error");
  // Showing codes affects just the unknown error here: 0x123456 turns into hex, while 0x110003
  // keeps its name.
  s.test.showCodes = -1;
  EXPECT_EQ(ComposeFields(s).error, "0x123456");
  s.test.lastError = 0x110003;
  EXPECT_EQ(ComposeFields(s).error, "Unreadable");
}

// Equal values, 20 and 20, would give a quotient of 2^32, one too large for 32 bits, so the
// estimate stays 0. The second pair sits near the upper limit, where rounding to nearest lifts the
// result from 0xFFFFFF00 to 0xFFFFFF01.
TEST(KrtPanelValues, EstimateIsZeroUntilProgressPassesElapsed) {
  TesterState s;
  s.test.testState = 4;
  s.test.elapsed = 20;
  s.test.progress = 20;
  ComposeFields(s);
  EXPECT_EQ(s.test.estimateTotal, 0u);
  s.test.elapsed = 0xFFFFFF00u;
  s.test.progress = 0xFFFFFFFFu;
  ComposeFields(s);
  EXPECT_EQ(s.test.estimateTotal, 0xFFFFFF01u);
}

}  // namespace panel_values_test
}  // namespace
}  // namespace krt
