#include "platform/gui/window_frames.h"

#include <gtest/gtest.h>

#include "window_test_support.h"

namespace vorlan {
namespace {
namespace window_frames_test {

bool Same(const FrameMargins& a, const FrameMargins& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A window not framed yet (here: not open) is passed over; with none framed
// the margins asked for stand in, not empty ones.
TEST(WindowFramesTest, TheFirstFramedWindowGivesTheMarginsElseTheFallback) {
  RecordingWindow unframed(kEveryControlTemplate), framed(kEveryControlTemplate);
  ASSERT_NE(framed.Open(), nullptr);
  FrameMargins measured, none;
  ASSERT_EQ(GetFrameMargins(&unframed, &none), 0);
  ASSERT_EQ(GetFrameMargins(&framed, &measured), 1);
  const FrameMargins fallback{measured.left + 3, measured.top + 20, measured.right + 3, measured.bottom + 3};

  DialogWindow* const onlyUnframed[] = {&unframed, nullptr};
  EXPECT_TRUE(Same(FirstFrameMargins(onlyUnframed, 2, fallback), fallback));
  EXPECT_TRUE(Same(FirstFrameMargins(onlyUnframed, 0, fallback), fallback));
  DialogWindow* const both[] = {&unframed, &framed};
  EXPECT_TRUE(Same(FirstFrameMargins(both, 2, fallback), measured));
}

}  // namespace window_frames_test
}  // namespace
}  // namespace vorlan
