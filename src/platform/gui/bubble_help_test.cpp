#include "platform/gui/bubble_help.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <string>
#include <vector>

#include "platform/os/display.h"
#include "platform/os/res_string.h"
#include "window_test_support.h"

namespace vorlan {
namespace {
namespace bubble_help_test {

// A window that explains its left half as "left" and its right half as "right".
class Explained : public RecordingWindow {
 public:
  Explained() : RecordingWindow(kDrawnTemplate) {}
  int asked = 0;
  int32_t BubbleText(int32_t x, int32_t, char* text) override {
    ++asked;
    std::strcpy(text, x < Width() / 2 ? "left" : "right");
    return 1;
  }
};

// Where the check finds the pointer.
QPoint g_pointer;
int g_reads = 0;
void ReadTestPointer(int32_t* x, int32_t* y) {
  ++g_reads;
  *x = g_pointer.x();
  *y = g_pointer.y();
}

class BubbleHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuitFlag = 0;
    old = SetBubblePointerReader(ReadTestPointer);
    InitBubbleHelp();
    ASSERT_NE(window.Open(), nullptr);
    window.GetHwnd()->move(100, 100);
    Settle();
    g_reads = 0;
  }
  void TearDown() override {
    EnableBubbleHelp(true);
    CloseBubbleHelp();
    SetBubblePointerReader(old);
    Settle();
  }
  QPoint At(QPoint local) { return ClientOf(window)->mapToGlobal(local); }
  // Runs a check; while a bubble shows, the step runs once from inside it.
  void Check(std::function<void()> whileShown = {}) {
    bool ran = false;
    if (whileShown) {
      QTimer::singleShot(30, [&] {
        ran = true;
        whileShown();
      });
    }
    BubbleHelpCheck();
    if (whileShown && !ran) ADD_FAILURE() << "no bubble showed";
  }

  PointerReader old = nullptr;
  Explained window;
  BubbleHelpWindow& bubble = GetBubbleHelpWindow();
};

TEST_F(BubbleHelpTest, ABubbleShowsOnlyWhenThePointerRestsForTwoChecks) {
  g_pointer = At({10, 10});
  Check();
  EXPECT_FALSE(bubble.GetHwnd()->isVisible());
  g_pointer = At({11, 10});  // one pixel further: no rest
  Check();
  EXPECT_EQ(window.asked, 0);

  // Resting: the bubble shows the text below the pointer until the pointer
  // moves onto a part with another text.
  std::string shown;
  QRect where;
  Check([&] {
    shown = bubble.Text();
    where = bubble.GetHwnd()->frameGeometry();
    EXPECT_TRUE(bubble.GetHwnd()->isVisible());
    g_pointer = At({window.Width() - 5, 10});
  });
  EXPECT_EQ(shown, "left");
  EXPECT_EQ(where.topLeft(), At({11, 10}) + QPoint(0, 16));
  EXPECT_FALSE(bubble.GetHwnd()->isVisible());
}

TEST_F(BubbleHelpTest, TheTimerChecksAt800MsSpacing) {
  g_pointer = At({10, 10});
  // Long before the steady clock's present, so later real ticks still check.
  const int64_t t = -(int64_t(1) << 38);
  ResetTimerTick();  // earlier ticks, real or made up, must not count
  TimerTickAt(t);
  TimerTickAt(t + 700);  // too soon: no check, no bubble
  EXPECT_EQ(g_reads, 1);
  bool shown = false;
  QTimer::singleShot(30, [&] {
    shown = bubble.GetHwnd()->isVisible();
    g_pointer = At({window.Width() - 5, 10});
  });
  TimerTickAt(t + 801);
  EXPECT_TRUE(shown);
}

TEST_F(BubbleHelpTest, AnyInputHidesTheBubble) {
  g_pointer = At({10, 10});
  Check();
  Check([&] { SendKey(window.GetHwnd(), Qt::Key_A); });
  EXPECT_FALSE(bubble.GetHwnd()->isVisible());
}

TEST_F(BubbleHelpTest, SwitchedOffNoCheckReadsThePointer) {
  EnableBubbleHelp(false);
  EXPECT_FALSE(bubble.IsOpen());
  g_pointer = At({10, 10});
  BubbleHelpCheck();
  BubbleHelpCheck();
  EXPECT_EQ(g_reads, 0);
  EXPECT_EQ(window.asked, 0);
}

TEST_F(BubbleHelpTest, TextsAreCutIntoLinesAndTheBoxStaysOnTheDesktop) {
  int32_t lineHeight;
  bubble.TextExtent("", nullptr, &lineHeight);
  // '|' of the string table becomes a line break.
  const char* twoLines = GetResString(12);
  struct Case {
    std::string text;
    int lines;
  };
  const std::vector<Case> cases = {
      {twoLines, 2}, {"one line", 1}, {"a\r\n\r\nb\tc", 3}, {std::string(2000, '\x01'), 0}};
  for (const Case& c : cases) {
    bubble.ShowText(50, 50, c.text.c_str());
    int32_t x, y, w, h;
    bubble.GetRect(&x, &y, &w, &h);
    EXPECT_EQ(h, c.lines * lineHeight + 4) << c.text;
  }

  int32_t desktopWidth, desktopHeight;
  GetDesktopSize(&desktopWidth, &desktopHeight);
  const std::string longText(600, 'W');
  bubble.ShowText(0, 0, longText.c_str());
  EXPECT_EQ(std::string(bubble.Text()).size(), 511u);
  bubble.ShowText(desktopWidth - 2, desktopHeight - 2, "Near the corner|of the desktop");
  int32_t x, y, w, h;
  bubble.GetRect(&x, &y, &w, &h);
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(x + w, desktopWidth);
  EXPECT_LE(y + h, desktopHeight);
}

TEST_F(BubbleHelpTest, TheBoxIsYellowWithBlackText) {
  bubble.ShowText(40, 40, "Wj");
  const QImage shown = ClientOf(bubble)->grab().toImage();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 0));
  EXPECT_EQ(shown.pixel(shown.width() - 1, shown.height() - 1), qRgb(255, 255, 0));
  int dark = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) dark += qGray(shown.pixel(x, y)) < 80;
  }
  EXPECT_GT(dark, 5);
  bubble.ShowText(40, 40, nullptr);
  EXPECT_STREQ(bubble.Text(), "");
}

}  // namespace bubble_help_test
}  // namespace
}  // namespace vorlan
