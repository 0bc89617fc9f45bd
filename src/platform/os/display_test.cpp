/*
 * Checks the display queries together with local time, the mouse cursor and the defaults of a
 * window placement. Size and depth are tested only by range and relation, because the real values
 * depend on the screen in use. The cursor test is one sequence in which each step builds on the
 * kind and show count left by the step before.
 */
#include "platform/os/display.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

#include "platform/os/local_time.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/window_placement.h"

namespace vorlan {
namespace {
namespace display_test {

TEST(Display, SizesAndDepthAreWithinTheirLimits) {
  int32_t width = 0, height = 0;
  GetDesktopSize(&width, &height);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_EQ(IsScreenWide(), width > 640 ? 1 : 0);
  int32_t depth = GetDisplayDepth();
  EXPECT_GE(depth, 8);
  EXPECT_LE(depth, 24);
  int32_t r = 0, g = 0, b = 0;
  GetDefaultGrey(&r, &g, &b);
  EXPECT_EQ(r + g + b, 3 * 192);
}

TEST(Display, LocalTimeIsPlausible) {
  int32_t now[6] = {};
  GetLocalDateTime(now);
  EXPECT_GE(now[0], 2024);
  EXPECT_TRUE(now[1] >= 1 && now[1] <= 12);
  EXPECT_TRUE(now[2] >= 1 && now[2] <= 31);
  EXPECT_TRUE(now[3] >= 0 && now[3] <= 23);
  // A null array has to be accepted; getting past this call is the whole check.
  GetLocalDateTime(nullptr);
}

// Without an override the plain arrow is showing, so null is reported as ArrowCursor.
Qt::CursorShape OverrideShape() {
  const QCursor* c = QGuiApplication::overrideCursor();
  return c ? c->shape() : Qt::ArrowCursor;
}

TEST(Display, MouseCursorKindsAndShowCount) {
  SetMouseCursor(MOUSE_BUSY);
  EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
  SetMouseCursor(MOUSE_CROSS);
  EXPECT_EQ(OverrideShape(), Qt::CrossCursor);
  SetMouseCursor(MOUSE_OWN1);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(OverrideShape(), Qt::BitmapCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(7, 7));
  SetMouseCursor(42);  // unknown kinds change nothing
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_OWN1);

  // Compared with the count found here, so the check does not depend on its absolute value.
  int32_t shown = GetMouseShowCount();
  SetMouseCursor(MOUSE_HIDE);
  EXPECT_EQ(GetMouseShowCount(), shown - 1);
  EXPECT_EQ(OverrideShape(), Qt::BlankCursor);
  SetMouseCursor(MOUSE_SHOW);
  // Hiding must not forget the chosen kind: the bitmap cursor comes back without being named
  // again.
  EXPECT_EQ(OverrideShape(), Qt::BitmapCursor);

  SetMouseCursor(MOUSE_ARROW);  // the plain arrow leaves no override behind
  // Asked of Qt directly, because OverrideShape gives ArrowCursor both for no override and for an
  // arrow override.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Display, NewWindowPlacementIsNotValid) {
  WindowPlacement placement;
  EXPECT_EQ(placement.valid, 0);
  EXPECT_EQ(placement.x, 80);
  EXPECT_EQ(placement.y, 80);
  EXPECT_EQ(placement.width, 150);
  EXPECT_EQ(placement.height, 150);
}

}  // namespace display_test
}  // namespace
}  // namespace vorlan
