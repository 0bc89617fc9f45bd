// The drawing, status line and control services of an open window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "platform/bitmaps/compressor_chooser.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/status_line.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/message_ring.h"

namespace vorlan {
namespace {
namespace dialog_window_services_test {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGrey = qRgb(192, 192, 192);
const QRgb kDarkBlue = qRgb(0, 0, 128);

// A drawn window with a status line that counts the status updates it gets.
class StatusWindow : public DialogWindow {
 public:
  StatusWindow() : DialogWindow(kDrawnTemplate) {}
  // Closing here, while the object is still a StatusWindow, lets virtual calls made during the
  // close reach the overrides below. Once this destructor ends they would go to the base class.
  ~StatusWindow() override { Close(); }
  // DrawStatus draws nothing unless this answers nonzero.
  int32_t HasStatus() override { return 1; }
  void DrawStatus(int32_t code) override {
    // Code 0 redraws the whole status line, as ClearStatus does, so it is left out of the count.
    // The nonzero codes are the updates of the bar or the text.
    if (code) ++statusUpdates;
    DialogWindow::DrawStatus(code);
  }
  int32_t EditChanged(int32_t) override {
    ++editChanges;
    return 1;
  }
  int32_t statusUpdates = 0;
  int32_t editChanges = 0;
};

class WindowServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A quit flag left set by another test would keep the window from opening.
    QuitFlag = 0;
    ResetMessageRing();
    ASSERT_NE(window.Open(), nullptr);
    Settle();
  }
  void TearDown() override {
    // The window is closed before Settle, so work left over from the close runs while the window
    // object still exists.
    window.Close();
    Settle();
  }
  // Reads the backing image, not the screen. The alpha byte is forced to 255 because qRgb sets it:
  // a stored 0x00FF0000 becomes 0xFFFF0000 and compares equal to kRed.
  QRgb Pixel(int32_t x, int32_t y) { return window.GetBackingImage()->pixel(x, y) | 0xFF000000; }
  // What the screen shows: the window painted as the desktop would.
  QImage Grab() { return ClientOf(window)->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Declared before the window, so it is constructed first and destroyed last and can record
  // prompts during the window's whole life.
  PromptRecorder prompts;
  StatusWindow window;
};

TEST_F(WindowServicesTest, ProgressIsLimitedAndUnchangedValuesPostNothing) {
  // Negative percentages are limited to -1, the value for which no bar is drawn.
  window.SetProgress(-5, 1);
  EXPECT_EQ(window.GetProgress(), -1);
  window.SetProgress(150, 1);
  EXPECT_EQ(window.GetProgress(), 100);
  Settle();
  // Taken after Settle, when the posted update has been drawn. Both calls below are limited to
  // 100, which is already stored, so SetProgress returns before it posts and the count must stay.
  const int32_t updates = window.statusUpdates;
  EXPECT_GT(updates, 0);
  window.SetProgress(150, 1);
  window.SetProgress(100, 1);
  Settle();
  EXPECT_EQ(window.statusUpdates, updates);
}

TEST_F(WindowServicesTest, StatusBarAtHalfIsDrawnPixelExact) {
  window.SetProgress(50, 1);
  Settle();
  const QImage shown = Grab();
  // Height() leaves out the status line, so it is also the status line's top row.
  const int32_t y = window.Height();
  for (int32_t row = y + kBarTop; row < y + kBarBottom; ++row) {
    for (int32_t x = kBarLeft; x < kBarRight; ++x) {
      // One pixel stands for one percent: at 50 the columns kBarLeft to kBarLeft + 49 are filled
      // and the rest keeps the background.
      const QRgb want = x < kBarLeft + 50 ? kDarkBlue : kGrey;
      ASSERT_EQ(shown.pixel(x, row), want) << x << "," << row - y;
    }
  }
  // The frame: dark grey line on top, white below it.
  EXPECT_EQ(shown.pixel(50, y), qRgb(100, 100, 100));
  EXPECT_EQ(shown.pixel(50, y + 1), qRgb(255, 255, 255));
}

TEST_F(WindowServicesTest, ChooseCompressorAsksTheMovieWritersChooserForThisWindow) {
  static DialogWindow* owner;
  // The chooser lambda captures nothing and can reach only static variables. A static keeps its
  // value between runs of the test, so it is cleared here.
  owner = nullptr;
  // The setter hands back the chooser that was installed, and the end of the test puts it back for
  // the tests that follow.
  CompressorChooser old = SetCompressorChooser([](DialogWindow* w, CompressorSettings* choice) {
    owner = w;
    choice->compressor = kCodeMotionJpeg;
    return int32_t(1);
  });
  CompressorSettings settings;
  EXPECT_EQ(window.ChooseCompressor(&settings), 1);
  EXPECT_EQ(owner, &window);
  EXPECT_EQ(settings.compressor, kCodeMotionJpeg);
  // The installed chooser writes through its pointer, so a null choice has to be answered with 0
  // before the chooser is called.
  EXPECT_EQ(window.ChooseCompressor(nullptr), 0);
  SetCompressorChooser(old);
}

TEST_F(WindowServicesTest, SpinnerStepsAtMostEvery40Ms) {
  // No spinner is running yet, so the phase starts from kSpinnerFirst and is advanced once before
  // it is stored. That is why the first value seen is kSpinnerFirst + 1.
  window.StepBusy();
  const int32_t first = window.GetProgress();
  EXPECT_EQ(first, kSpinnerFirst + 1);
  window.StepBusy();  // too soon
  EXPECT_EQ(window.GetProgress(), first);
  // 45 ms is more than the 40 ms step, so the next call may advance the phase.
  std::this_thread::sleep_for(std::chrono::milliseconds(45));
  window.StepBusy();
  EXPECT_EQ(window.GetProgress(), first + 1);
  // Ends the spinner as well, because the spinner phase and the percentage share one field.
  window.ClearStatus();
  EXPECT_EQ(window.GetProgress(), -1);
}

TEST_F(WindowServicesTest, WorkerUpdatesReturnWithoutWaitingForTheGuiThread) {
  // The GUI thread waits for the worker: a worker that waited for drawing would hang.
  std::thread worker([this] {
    for (int32_t i = 0; i <= 100; ++i) window.SetProgress(i, 1);
    window.SetStatusText("Working", 1);
    // The first call replaces the 100 left by the loop above with a spinner phase. Calls less than
    // 40 ms after the last step return without a change.
    for (int32_t i = 0; i < 100; ++i) window.StepBusy();
  });
  worker.join();
  Settle();
  char text[16];
  window.GetStatusText(text, sizeof text);
  EXPECT_STREQ(text, "Working");
  // Spinner phases lie below -99, which tells them apart from percentages and from -1.
  EXPECT_LT(window.GetProgress(), -99);
}

TEST_F(WindowServicesTest, LongStatusTextsAreKeptTo511Characters) {
  const std::string huge(10000, 'x');
  window.SetStatusText(huge.c_str(), 1);
  // With 600 bytes the reader could return 599 characters, so a length of 511 shows that the cut
  // was made when the text was stored.
  std::string back(600, '\0');
  window.GetStatusText(back.data(), int32_t(back.size()));
  EXPECT_EQ(std::strlen(back.c_str()), 511u);
  Settle();
  // A null text is stored as an empty one.
  window.SetStatusText(nullptr, 1);
  window.GetStatusText(back.data(), int32_t(back.size()));
  EXPECT_STREQ(back.c_str(), "");
}

TEST_F(WindowServicesTest, PenIndicesOutsideTheTableDrawBlack) {
  window.SetPenIndex(9);
  window.Rectangle(0, 0, 20, 20);
  EXPECT_EQ(Pixel(5, 5), kRed);
  // The rectangle is red from the step before, so a black pixel proves that the bad index drew in
  // black and did not merely skip the drawing.
  window.SetPenIndex(25);
  window.Rectangle(0, 0, 20, 20);
  EXPECT_EQ(Pixel(5, 5), kBlack);
  window.SetPenRgb(0, 255, 0);
  window.Rectangle(0, 0, 20, 20);
  EXPECT_EQ(Pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(Pixel(19, 19), qRgb(0, 255, 0));
  EXPECT_EQ(Pixel(20, 20), kGrey);  // right and bottom are outside
}

TEST_F(WindowServicesTest, ClipRectanglesLimitDrawing) {
  const int32_t w = window.Width(), h = window.Height();
  window.SetPenIndex(9);
  // A right and bottom of 0 leave the clip open to the edges of the drawing area: the pixel at w -
  // 1, h - 1 is still painted.
  window.SetClip(10, 10, 0, 0);
  window.Rectangle(0, 0, w + 50, h + 50);
  EXPECT_EQ(Pixel(9, 9), kGrey);
  EXPECT_EQ(Pixel(10, 10), kRed);
  EXPECT_EQ(Pixel(w - 1, h - 1), kRed);
  EXPECT_NE(Pixel(w - 1, h), kRed);  // the status line stays
  // Four zeros lift the clip, so the pixel at 0,0 can be painted again.
  window.SetClip(0, 0, 0, 0);
  window.Rectangle(0, 0, w, h);
  EXPECT_EQ(Pixel(0, 0), kRed);
  // The origin moves drawing, not the clip.
  window.SetPenIndex(0);
  window.SetOrigin(5, 5);
  window.SetClip(0, 0, 8, 8);
  // Moved by the origin, the rectangle covers 5 to 14 both ways, and the clip keeps 0 to 7. Only 5
  // to 7 turn black: 4 lies before the rectangle and 8 behind the clip.
  window.Rectangle(0, 0, 10, 10);
  EXPECT_EQ(Pixel(4, 4), kRed);
  EXPECT_EQ(Pixel(7, 7), kBlack);
  EXPECT_EQ(Pixel(8, 8), kRed);
}

TEST_F(WindowServicesTest, LinesLeaveOutTheirEndPoint) {
  window.SetPenIndex(0);
  window.Line(0, 20, 10, 20);
  EXPECT_EQ(Pixel(0, 20), kBlack);
  EXPECT_EQ(Pixel(9, 20), kBlack);
  EXPECT_EQ(Pixel(10, 20), kGrey);
  // Each step goes one left and one down, so the tenth and last pixel drawn is 21,39 and the end
  // point 20,40 stays grey.
  window.Line(30, 30, 20, 40);
  EXPECT_EQ(Pixel(30, 30), kBlack);
  EXPECT_EQ(Pixel(21, 39), kBlack);
  EXPECT_EQ(Pixel(20, 40), kGrey);
}

TEST_F(WindowServicesTest, OffscreenDrawingShowsOnlyWhenBlitted) {
  window.BeginOffscreen();
  window.SetPenIndex(9);
  window.Rectangle(0, 0, 20, 20);
  // The backing image is still untouched here, as the rectangle went to the offscreen picture.
  EXPECT_EQ(Pixel(5, 5), kGrey);
  window.BlitOffscreen();
  EXPECT_EQ(Pixel(5, 5), kRed);
  window.EndOffscreen();
  window.SetPenIndex(0);
  // After EndOffscreen drawing goes straight to the backing image again, with no blit.
  window.Rectangle(0, 0, 20, 20);
  EXPECT_EQ(Pixel(5, 5), kBlack);
}

TEST_F(WindowServicesTest, TextIsDrawnAndMeasured) {
  int32_t w = 0, h = 0;
  window.TextExtent("Hello", &w, &h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  window.SetBackColorIndex(2);
  // The box runs from column 0 up to but not including 60, so 59 has the white background and 60
  // is untouched.
  window.DrawTextOpaque("Hi", 0, 0, 60);
  EXPECT_EQ(Pixel(59, 1), qRgb(255, 255, 255));
  EXPECT_EQ(Pixel(60, 1), kGrey);
  // Eight characters in the room of six and a dot: the opaque box is that wide.
  int32_t six = 0;
  window.TextExtent("ABCDEF.", &six, nullptr);
  window.SetBackColorIndex(9);
  // The height measured for "Hello" above serves as the height of this box. Its right edge is also
  // exclusive: six - 1 is painted and six is not.
  window.DrawTextFitted(0, 40, "ABCDEFGH", 0, 40, six, 40 + h, true);
  EXPECT_EQ(Pixel(six - 1, 40), kRed);
  EXPECT_EQ(Pixel(six, 40), kGrey);
}

TEST_F(WindowServicesTest, BadSizesAndClosedWindowsNeitherCrashNorDrawOutside) {
  // Kept for comparison at the end: none of the extreme calls may change the size of the backing
  // image.
  const QSize size = window.GetBackingImage()->size();
  window.SetClip(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  window.SetClip(-5, -5, -100, -100);
  window.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  window.SetClip(0, 0, 0, 0);
  // Half the range is enough to overflow: INT_MAX plus INT_MAX / 2 no longer fits 32 bits once the
  // origin is added to a coordinate.
  window.SetOrigin(INT_MAX / 2, INT_MIN / 2);
  window.Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  window.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  window.DrawTextFitted(0, 0, "text", INT_MIN, INT_MIN, INT_MAX, INT_MAX, true);
  window.DrawTextOpaque("text", INT_MIN, 0, INT_MAX);
  window.InvalidateRect(-1, -1, INT_MAX, INT_MAX);
  window.InvalidateRect(10, 10, -50, -50);
  window.SetVScrollRange(INT_MIN, INT_MAX);
  window.SetHScrollRange(INT_MAX, INT_MIN);
  window.SetVScrollPos(INT_MAX);
  window.SetText(4711, "none");
  char text[8];
  EXPECT_EQ(window.GetText(4711, text, sizeof text), 0);
  EXPECT_FALSE(window.GetItemRect(4711, nullptr, nullptr, nullptr, nullptr));
  Settle();
  EXPECT_EQ(window.GetBackingImage()->size(), size);

  // This window is never opened, so the calls below have no widget to work on.
  StatusWindow closed;
  closed.SetPenIndex(3);
  closed.Rectangle(0, 0, 10, 10);
  closed.Line(0, 0, 10, 10);
  closed.DrawText(0, 0, "x");
  closed.BeginOffscreen();
  closed.BlitOffscreen();
  // The fields are stored even for a closed window and an update is posted. The last Settle
  // delivers it while the object still exists.
  closed.SetProgress(50, 1);
  closed.StepBusy();
  closed.ClearStatus();
  closed.SetCheck(1, 1);
  EXPECT_EQ(closed.GetSelection(1), -1);
  EXPECT_FALSE(closed.SetMenuItem("x", 0, -1, 1));
  EXPECT_EQ(closed.PopupMenu(0, 0, 0), 0);
  Settle();
}

// A window with every kind of control.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuitFlag = 0;
    ASSERT_NE(window.Open(), nullptr);
  }
  void TearDown() override {
    window.Close();
    Settle();
  }
  PromptRecorder prompts;
  RecordingWindow window{kEveryControlTemplate};
};

TEST_F(ControlsTest, TextsAreCutAndSettingThemIsNoEdit) {
  const std::string long_(600, 'a');
  window.SetText(1001, long_.c_str());
  EXPECT_EQ(window.Count("EditChanged"), 0);
  char buffer[1000];
  // The buffer has room for 999 characters, so 255 is the limit of the control's text and not of
  // the buffer.
  EXPECT_EQ(window.GetText(1001, buffer, sizeof buffer), 255);
  // A size of 4 leaves room for three characters and the closing zero, and the answer counts the
  // characters copied.
  EXPECT_EQ(window.GetText(1001, buffer, 4), 3);
  EXPECT_STREQ(buffer, "aaa");
  // A user's typing is an edit.
  static_cast<QLineEdit*>(window.GetControl(1001))->insert("b");
  EXPECT_EQ(window.Count("EditChanged 1001"), 1);
}

TEST_F(ControlsTest, ChecksSelectionsSlidersAndEnabling) {
  window.SetCheck(1004, 1);
  EXPECT_EQ(window.GetCheck(1004), 1);
  EXPECT_EQ(window.GetSelection(1002), 0);  // filled from "A|B|C"
  window.SetSelection(1002, 2);
  EXPECT_EQ(window.GetSelection(1002), 2);
  // The list has three entries, 0 to 2. An index outside it clears the selection, which reads back
  // as -1.
  window.SetSelection(1002, 9);
  EXPECT_EQ(window.GetSelection(1002), -1);
  window.SetSliderRange(1007, 0, 50);
  window.SetSliderPos(1007, 80);
  EXPECT_EQ(window.GetSliderPos(1007), 50);
  window.EnableItem(1004, false);
  EXPECT_FALSE(window.IsItemEnabled(1004));
  int32_t x = -1, y = -1, w = 0, h = 0;
  ASSERT_TRUE(window.GetItemRect(1001, &x, &y, &w, &h));
  EXPECT_GE(x, 0);
  EXPECT_GT(w, 0);
  // Changes made by the program do not count as commands. Only what the user does should reach the
  // hook.
  EXPECT_EQ(window.Count("Command"), 0);
}

class ScrollingWindow : public DialogWindow {
 public:
  ScrollingWindow() : DialogWindow(kDrawnTemplate) {}
  ~ScrollingWindow() override { Close(); }
  void VScroll(int32_t code, int32_t position) override {
    log.push_back({code, position});
  }
  std::vector<std::pair<int32_t, int32_t>> log;
};

TEST(WindowScrollBarTest, BarsTakeRoomAndReportScaledPositions) {
  PromptRecorder prompts;
  ScrollingWindow window;
  ASSERT_NE(window.Open(), nullptr);
  // Measured before the range is set, since the bar appears then and takes its width from the
  // client area.
  const int32_t width = window.Width();
  window.SetVScrollRange(0, 32768);  // two document units a step
  window.SetVScrollPage(100);
  // At two units a step, position 1000 puts the bar at 500.
  window.SetVScrollPos(1000);
  QScrollBar* bar = ClientOf(window)->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_LT(window.Width(), width);
  EXPECT_EQ(bar->value(), 500);
  EXPECT_EQ(bar->maximum(), window.Height() + 16383);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // Exactly one entry: setting the range, page and position above reported nothing.
  ASSERT_EQ(window.log.size(), 1u);
  EXPECT_EQ(window.log[0].first, 1);  // line down
  // The step moves the bar from 500 to 501, which is reported in document units as 501 * 2 = 1002.
  EXPECT_EQ(window.log[0].second, 1002);
  window.Close();
  Settle();
}

TEST(WindowMenuTest, ItemsAreAddedDeletedGreyedAndChecked) {
  PromptRecorder prompts;
  RecordingWindow window(kDrawnTemplate);  // has a menu
  ASSERT_NE(window.Open(), nullptr);
  EXPECT_TRUE(window.SetMenuItem("Added", 0, -1, 7001));
  window.EnableMenuItem(7001, false);
  window.CheckMenuItem(7001, true);
  QAction* added = nullptr;
  // The action is looked up by the command id in its data, so the search does not depend on where
  // the item was added.
  for (QAction* top : DialogWidget::Of(window.GetHwnd())->MenuBar()->actions()) {
    for (QAction* a : top->menu()->actions()) {
      if (a->data().toInt() == 7001) added = a;
    }
  }
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(added->isEnabled());
  EXPECT_TRUE(added->isChecked());
  // A null text deletes the item. The second call finds no item with that id and fails.
  EXPECT_TRUE(window.SetMenuItem(nullptr, 0, -1, 7001));
  EXPECT_FALSE(window.SetMenuItem(nullptr, 0, -1, 7001));
  // The bar has no menu 99, so there is nothing to add the item to.
  EXPECT_FALSE(window.SetMenuItem("x", 99, -1, 7002));
  window.Close();
  Settle();
}

}  // namespace dialog_window_services_test
}  // namespace
}  // namespace vorlan
