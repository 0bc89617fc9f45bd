/*
 * Drives a RenderProgress against a recording window and a fake millisecond clock, and checks the
 * texts, percentages and call counts that come out. The fixture swaps the process-wide tick source
 * before a test and puts it back after, so a test moves time by adding to one shared counter.
 * Reports count only between Begin and End, and the tests restart the same object with a further
 * Begin. The last test goes back to the real clock and reports from four threads at once.
 */
#include "render/render_progress.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/gui/value_fields.h"
#include "render/render_test_support.h"

namespace vorlan {
namespace {
namespace render_progress_test {

using testing::RecordingWindow;

uint32_t fakeNow = 0;
uint32_t FakeTicks() { return fakeNow; }

class RenderProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter starts 4096 ms before 2^32, so the 5000 ms step of the pause test carries it
    // past zero to 904.
    fakeNow = 0xFFFFF000u;  // differences must survive the wrap
    old_ = RenderProgress::SetTickSource(&FakeTicks);
  }
  void TearDown() override { RenderProgress::SetTickSource(old_); }

  static Time Frames(int32_t n) {
    Time t;
    t.Set(n, 25);
    return t;
  }

  RecordingWindow window;
  RenderProgress progress;
  RenderProgress::TickSource old_ = nullptr;
};

TEST_F(RenderProgressTest, ElapsedTimeIsHoursMinutesSecondsWithoutWrappingHours) {
  char text[16];
  // 11107 seconds are 3 * 3600 + 5 * 60 + 7; the next value is 360000 seconds, exactly 100 hours.
  RenderProgress::FormatElapsed(11107000u, text);
  EXPECT_STREQ(text, "03:05:07");
  RenderProgress::FormatElapsed(360000000u, text);
  EXPECT_STREQ(text, "100:00:00");
  RenderProgress::FormatElapsed(0, text);
  EXPECT_STREQ(text, "00:00:00");
}

TEST_F(RenderProgressTest, FrameTextCountsFromTheFirstFrameAndShowsTheTime) {
  UnitSettings units;
  units.timeMode = 1;
  progress.Begin(&window, Frames(10), Frames(19), 25, &units);
  progress.SetFrame(Frames(12));
  char time[kFieldTextSize];
  FormatTime(25, units, Frames(12).Get(), time);
  // Both ends count: frame 12 is number 12 - 10 + 1 = 3 of 19 - 10 + 1 = 10, padded to three
  // characters.
  EXPECT_EQ(std::string(progress.GetFrameText()), std::string("  3/10 (") + time + ")");

  progress.Begin(&window, Frames(10), Frames(19), 25, nullptr);
  progress.SetFrame(Frames(12));
  EXPECT_STREQ(progress.GetFrameText(), "  3/10");

  // Rate 0 counts seconds and shows no time.
  Time last;
  last.SetSeconds(35);
  // Seconds 0 to 35 make 36 steps, and second 4 is the fifth of them.
  progress.Begin(&window, Time(), last, 0, &units);
  Time t;
  t.SetSeconds(4);
  progress.SetFrame(t);
  EXPECT_STREQ(progress.GetFrameText(), "  5/36");

  // A range of one frame has nothing to count, so its text stays empty.
  progress.Begin(&window, Frames(7), Frames(7), 25, &units);
  progress.SetFrame(Frames(7));
  EXPECT_STREQ(progress.GetFrameText(), "");
}

TEST_F(RenderProgressTest, UnchangedPercentagesWaitTwoSeconds) {
  progress.Begin(&window, Time(), Time(), 1, nullptr);
  progress.SetPercent(0.5);
  const int32_t first = window.Count();
  EXPECT_GT(first, 0);
  // One millisecond short of kQuietMs: neither the same percentage nor a lower one is drawn, while
  // the rise to 0.51 below is drawn without waiting.
  fakeNow += 1999;
  progress.SetPercent(0.5);
  progress.SetPercent(0.3);
  EXPECT_EQ(window.Count(), first);
  progress.SetPercent(0.51);
  EXPECT_GT(window.Count(), first);
  const int32_t second = window.Count();
  fakeNow += 2000;
  progress.SetPercent(0.51);
  EXPECT_GT(window.Count(), second);
  // Out-of-range fractions show 0 and 100.
  progress.SetPercent(7.0);
  EXPECT_EQ(window.GetProgress(), 100);
}

TEST_F(RenderProgressTest, PausedTimeIsNotCountedAndStatusFollowsTheTime) {
  progress.Begin(&window, Time(), Time(), 1, nullptr);
  fakeNow += 5000;
  progress.Pause();
  fakeNow += 30000;
  progress.Resume();
  fakeNow += 2000;
  progress.SetStatus(0, "Filtering...");
  // 5000 ms before the pause and 2000 ms after it make 7 seconds; the 30000 ms between are left
  // out.
  EXPECT_EQ(window.lastText, "00:00:07 Filtering...");
}

TEST_F(RenderProgressTest, EndKeepsOnlyTheTimeOrClearsTheLine) {
  progress.Begin(&window, Time(), Time(), 1, nullptr);
  fakeNow += 3000;
  progress.SetStatus(0, "Saving frame...");
  progress.End(1);
  EXPECT_EQ(window.lastText, "00:00:03");
  EXPECT_EQ(window.GetProgress(), -1);
  EXPECT_EQ(progress.IsRunning(), 0);
  // Not running: nothing reaches the window.
  window.Reset();
  progress.SetStatus(0, "x");
  progress.SetPercent(0.9);
  progress.End(0);
  EXPECT_EQ(window.Count(), 0);

  progress.Begin(&window, Time(), Time(), 1, nullptr);
  progress.SetStatus(0, "Saving frame...");
  progress.End(0);
  EXPECT_TRUE(window.Saw("clear"));
  EXPECT_EQ(window.lastText, "");
}

TEST_F(RenderProgressTest, WorkersReportConcurrently) {
  RenderProgress::SetTickSource(nullptr);
  progress.Begin(&window, Time(), Time(), 1, nullptr);
  progress.SetStatus(0, "Rendering");
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([this, w] {
      // The largest fraction a worker sends is 403 / 404, so the full 1.0 comes from the call
      // after the joins.
      for (int i = 0; i <= 400; ++i) progress.SetPercent((i + w) / 404.0);
    });
  }
  for (auto& t : workers) t.join();
  progress.SetPercent(1.0);
  EXPECT_EQ(window.GetProgress(), 100);
  progress.End(1);
}

}  // namespace render_progress_test
}  // namespace
}  // namespace vorlan
