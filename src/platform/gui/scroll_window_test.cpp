/*
 * Opens a scroll window, changes its size and content, sends it scroll codes and reads back the
 * origin, the bars and the number of invalidations. TestScroller takes its layout from plain
 * fields, so a test sets them first and then resizes the window or calls UpdateScrollBars to have
 * them taken up. Expected origins are negative because the origin is the negated scroll offset.
 */
#include "platform/gui/scroll_window.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <climits>

#include "platform/gui/window_scroll_bars.h"
#include "window_test_support.h"

namespace vorlan {
namespace {
namespace scroll_window_test {

// A drawn window without a menu or status line.
constexpr int32_t kPlainTemplate = kDropTargetTemplate;

// Lets a test choose the layout and see protected scroll state. With baseLayout set, the defaults
// of ScrollWindow are used instead of the fields.
class TestScroller : public ScrollWindow {
 public:
  TestScroller() : ScrollWindow(kPlainTemplate) {}
  // Closes while this object is still a TestScroller; in a base destructor virtual calls would no
  // longer reach the overrides here.
  ~TestScroller() override { Close(); }
  int32_t stepX = 16, stepY = 16, contentWidth = 200, contentHeight = 200;
  int invalidations = 0;
  bool baseLayout = false;
  void GetScrollLayout() override {
    if (baseLayout) {
      ScrollWindow::GetScrollLayout();
      return;
    }
    lineStepX_ = stepX;
    lineStepY_ = stepY;
    virtualWidth_ = contentWidth;
    virtualHeight_ = contentHeight;
  }
  // Counts and then passes the call on, so the window still repaints as usual.
  void Invalidate() override {
    ++invalidations;
    ScrollWindow::Invalidate();
  }
  int32_t OriginX() {
    int32_t x, y;
    GetOrigin(&x, &y);
    return x;
  }
  int32_t OriginY() {
    int32_t x, y;
    GetOrigin(&x, &y);
    return y;
  }
  bool BarShown(bool vertical) {
    QScrollBar* bar = FindWindowScrollBar(this, vertical);
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while a
    // parent is not shown.
    return bar && !bar->isHidden();
  }
  int32_t VMax() const { return scrollMax_[0]; }
  int32_t VPage() const { return scrollPage_[0]; }
};

// The client area of the window without its bars gets the asked size.
void SetClientSize(TestScroller& window, int32_t width, int32_t height) {
  QWidget* widget = window.GetHwnd();
  // A larger minimum size would stop the widget from shrinking to the small sizes the tests ask
  // for.
  widget->setMinimumSize(1, 1);
  ClientArea* client = ClientOf(window);
  // Only the difference is added, so whatever surrounds the client area keeps its room.
  widget->resize(widget->width() + width - client->width(),
                 widget->height() + height - client->height());
  Settle();
}

// Width and Height (without the shown bars) get the asked size.
void SetViewSize(TestScroller& window, int32_t width, int32_t height) {
  // The first resize can make a bar appear or vanish, which changes Width or Height again; the
  // second pass corrects for that.
  for (int pass = 0; pass < 2; ++pass) {
    QWidget* widget = window.GetHwnd();
    widget->resize(widget->width() + width - window.Width(),
                   widget->height() + height - window.Height());
    Settle();
  }
}

// The recorder is declared before the window, so it is destroyed after it and is still there while
// the window closes.
class ScrollWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(window.Open(), nullptr); }
  PromptRecorder prompts;
  TestScroller window;
};

TEST_F(ScrollWindowTest, BarsAppearVanishAndTheOriginKeepsTheContentInView) {
  SetClientSize(window, 300, 300);
  EXPECT_FALSE(window.BarShown(true));
  EXPECT_FALSE(window.BarShown(false));
  EXPECT_EQ(window.Width(), 300);

  SetClientSize(window, 300, 150);
  EXPECT_TRUE(window.BarShown(true));
  // The vertical bar takes part of the 300 pixels, but the content's 200 still fit in the rest.
  EXPECT_FALSE(window.BarShown(false));
  EXPECT_EQ(window.Height(), 150);
  // The bar's max is inclusive: content 200 gives 199.
  EXPECT_EQ(window.VMax(), 199);
  EXPECT_EQ(window.VPage(), 150);

  window.VScroll(SCROLL_THUMBPOSITION, 1000);  // limited to the end
  // The largest offset is 200 - 150 = 50.
  EXPECT_EQ(window.OriginY(), -50);
  SetClientSize(window, 300, 180);
  EXPECT_EQ(window.OriginY(), -20);  // the content's end meets the bottom
  SetClientSize(window, 300, 400);
  EXPECT_EQ(window.OriginY(), 0);
  EXPECT_FALSE(window.BarShown(true));
  EXPECT_EQ(window.Width(), 300);  // the hidden bar gave its room back
}

TEST_F(ScrollWindowTest, ABarOfOneAxisCanCallForTheOther) {
  // Only the vertical bar is needed at first; the room it takes makes the
  // content wider than the window, which the second pass sees.
  window.contentWidth = 195;
  // The content's 195 pixels fit the full width of 200, but not what the vertical bar leaves of
  // it.
  SetClientSize(window, 200, 150);
  EXPECT_TRUE(window.BarShown(true));
  EXPECT_TRUE(window.BarShown(false));
}

TEST_F(ScrollWindowTest, LinesAndPagesMoveTheOffsetWithinTheContent) {
  window.contentHeight = 1000;
  window.contentWidth = 100;
  SetClientSize(window, 200, 100);
  ASSERT_EQ(window.Height(), 100);
  struct Step {
    int32_t code, position, offset;
  };
  // The steps run in sequence, each from the offset before it. A page is 16 * (100 / 16) = 96, so
  // page down goes from 16 to 112. The largest offset is 1000 - 100 = 900, which limits INT_MAX;
  // the last two codes are ones Scroll ignores.
  const Step steps[] = {
      {SCROLL_LINEUP, 0, 0},          {SCROLL_LINEDOWN, 0, 16},    {SCROLL_PAGEDOWN, 0, 112},
      {SCROLL_PAGEUP, 0, 16},         {SCROLL_PAGEUP, 0, 0},       {SCROLL_THUMBTRACK, 500, 500},
      {SCROLL_THUMBPOSITION, -5, 0},  {SCROLL_THUMBTRACK, INT_MAX, 900}, {SCROLL_LINEDOWN, 0, 900},
      {SCROLL_ENDSCROLL, 0, 900},     {SCROLL_TOP, 0, 900},
  };
  for (const Step& s : steps) {
    window.VScroll(s.code, s.position);
    EXPECT_EQ(window.OriginY(), -s.offset) << "code " << s.code;
  }
  // The content is narrower than the window: no horizontal scrolling.
  window.HScroll(SCROLL_LINEDOWN, 0);
  EXPECT_EQ(window.OriginX(), 0);
}

TEST_F(ScrollWindowTest, AtTheEndNothingChangesAndNothingIsInvalidated) {
  SetClientSize(window, 300, 150);
  // A page is 9 * 16 = 144, more than the 50 there is to scroll, so the first call already reaches
  // the end and the second changes nothing.
  window.VScroll(SCROLL_PAGEDOWN, 0);
  window.VScroll(SCROLL_PAGEDOWN, 0);
  ASSERT_EQ(window.OriginY(), -50);
  const int invalidations = window.invalidations;
  window.VScroll(SCROLL_LINEDOWN, 0);
  EXPECT_EQ(window.OriginY(), -50);
  EXPECT_EQ(window.invalidations, invalidations);
  window.VScroll(SCROLL_LINEUP, 0);
  // One step of 16 back from the end: 50 - 16 = 34.
  EXPECT_EQ(window.OriginY(), -34);
  EXPECT_EQ(window.invalidations, invalidations + 1);
}

TEST_F(ScrollWindowTest, PagesAreWholeLineStepsOrTheWindowSize) {
  struct Case {
    int32_t step, extent, page;
  };
  // Steps of 0 or wider than the window page by the window's size.
  const Case cases[] = {
      {16, 100, 96}, {30, 100, 90}, {150, 100, 100}, {0, 100, 100}, {-8, 100, 100}};
  for (const Case& c : cases) {
    window.stepX = window.stepY = c.step;
    window.contentWidth = window.contentHeight = 5000;
    SetViewSize(window, c.extent, c.extent);
    window.UpdateScrollBars();  // the subclass's content changed
    // Both offsets go back to 0, so that the origin after one page down is the negated page
    // itself. Content of 5000 is too large to limit it.
    window.VScroll(SCROLL_THUMBPOSITION, 0);
    window.HScroll(SCROLL_THUMBPOSITION, 0);
    ASSERT_EQ(window.Height(), c.extent);
    ASSERT_EQ(window.Width(), c.extent);
    window.VScroll(SCROLL_PAGEDOWN, 0);
    window.HScroll(SCROLL_PAGEDOWN, 0);
    EXPECT_EQ(window.OriginY(), -c.page) << "step " << c.step;
    EXPECT_EQ(window.OriginX(), -c.page) << "step " << c.step;
  }
}

// Without the fixture the window starts closed, so the first calls run before Open. The window is
// then opened with the default layout of 200 x 200 and steps of 16.
TEST(ScrollWindowLayoutTest, BaseLayoutAndClosedWindows) {
  PromptRecorder prompts;
  TestScroller window;
  window.baseLayout = true;
  // Closed: nothing to scroll, nothing breaks.
  window.UpdateScrollBars();
  window.VScroll(SCROLL_PAGEDOWN, 0);
  window.HScroll(SCROLL_THUMBTRACK, INT_MIN);
  EXPECT_EQ(window.Resized(), 1);
  ASSERT_NE(window.Open(), nullptr);
  // Only the width of 100 is too small for the default content, so one horizontal line step is
  // possible and moves the origin by 16.
  SetClientSize(window, 100, 300);
  EXPECT_TRUE(window.BarShown(false));
  EXPECT_FALSE(window.BarShown(true));
  window.HScroll(SCROLL_LINEDOWN, 0);
  EXPECT_EQ(window.OriginX(), -16);
}

}  // namespace scroll_window_test
}  // namespace
}  // namespace vorlan
