/*
 * Tests the two windows that show printed text, through real prints and real painting. The console
 * tests print with ConsolePrint, which reaches whichever console was constructed last, then
 * compare the stored lines and look for dark pixels in a grabbed image. Posted work has to run
 * before the window is looked at, hence Settle and repaint after the prints. The last test drives
 * the one static debug output window and closes it again.
 */
#include "platform/gui/console_window.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <atomic>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/debug_output_window.h"
#include "window_test_support.h"

namespace vorlan {
namespace {
namespace console_window_test {

class TestConsole : public ConsoleWindow {
 public:
  ~TestConsole() override { Close(); }
  // Walks the list up to the current line, as Redraw does, and copies the texts under the lock, so
  // that a test can compare them after the lock is released.
  std::vector<std::string> Lines() {
    GlobalLockGuard guard;
    std::vector<std::string> out;
    int32_t n = 0;
    for (ConsoleLine* line = lines_.First(); line && n <= lines_.Current();
         line = line->next, ++n) {
      out.emplace_back(line->text);
    }
    return out;
  }
  int32_t OriginY() {
    int32_t x, y;
    GetOrigin(&x, &y);
    return y;
  }
  int32_t ContentHeight() const { return virtualHeight_; }
};

// Darker than the console's grey: a text pixel.
bool RowsHoldText(const QImage& image, int top, int bottom) {
  for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
    for (int x = 0; x < std::min(image.width(), 200); ++x) {
      if (qGray(image.pixel(x, y)) < 100) return true;
    }
  }
  return false;
}

// Scrolled to the end: the content's bottom is the window's bottom, where the
// newest line shows above the empty line being written.
void ExpectNewestLineAtTheBottom(TestConsole& console) {
  ASSERT_GT(console.ContentHeight(), console.Height());
  EXPECT_EQ(console.OriginY(), console.Height() - console.ContentHeight());
  int32_t lineHeight;
  console.TextExtent("Xy", nullptr, &lineHeight);
  const QImage shown = ClientOf(console)->grab().toImage();
  // In a window 400 high with lines of 13, the newest text fills rows 374 to 387 and the empty
  // line being written fills 387 to 400.
  const int newestTop = console.Height() - 2 * lineHeight;
  EXPECT_TRUE(RowsHoldText(shown, newestTop, newestTop + lineHeight));
  EXPECT_FALSE(RowsHoldText(shown, newestTop + lineHeight, console.Height()));
}

TEST(ConsoleWindow, ShowsTheNewestOfTheLast81LinesAtItsBottom) {
  TestConsole console;
  ASSERT_NE(console.Open(), nullptr);
  for (int i = 0; i < 200; ++i) ConsolePrint("line %d\n", i);
  Settle();
  console.GetHwnd()->repaint();
  const std::vector<std::string> lines = console.Lines();
  // Each print ends its line, so the last of the 81 is the empty one being written. That leaves 80
  // full lines, and of 200 prints these are 120 to 199.
  ASSERT_EQ(lines.size(), 81u);
  EXPECT_EQ(lines.front(), "line 120");
  EXPECT_EQ(lines[79], "line 199");

  ExpectNewestLineAtTheBottom(console);
}

TEST(ConsoleWindow, KeepsWhatIsPrintedWhileClosedAndShowsItWhenOpened) {
  {
    TestConsole console;  // registered, not opened yet: start-up messages
    for (int i = 0; i < 100; ++i) ConsolePrint("early %d\n", i);
    std::vector<std::string> lines = console.Lines();
    ASSERT_EQ(lines.size(), 81u);
    EXPECT_EQ(lines.front(), "early 20");
    EXPECT_EQ(lines[79], "early 99");

    ASSERT_NE(console.Open(), nullptr);
    Settle();
    console.GetHwnd()->repaint();
    EXPECT_EQ(console.Lines(), lines);
    ExpectNewestLineAtTheBottom(console);

    // Closed again, it goes on keeping lines.
    console.Close();
    ConsolePrint("after\n");
    lines = console.Lines();
    ASSERT_EQ(lines.size(), 81u);
    EXPECT_EQ(lines[79], "after");
    ASSERT_NE(console.Open(), nullptr);
    EXPECT_EQ(console.Lines(), lines);
  }
  // The console went: printing does nothing, even texts of 100,000 characters.
  const std::string huge(100000, 'x');
  ConsolePrint("%s\n", huge.c_str());

  TestConsole console;
  ConsolePrint("%s", huge.c_str());
  const std::vector<std::string> lines = console.Lines();
  // The text has no line end, so it is all one line, and it is cut to 255 characters.
  EXPECT_EQ(lines.front().size(), 255u);
  ConsolePrint("%s", "");
  EXPECT_EQ(console.Lines(), lines);
}

TEST(ConsoleWindow, WorkerThreadsPrintWhileTheGuiThreadRepaints) {
  TestConsole console;
  ASSERT_NE(console.Open(), nullptr);
  constexpr int kThreads = 8, kLines = 10000;
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([t, &done] {
      for (int n = 0; n < kLines; ++n) ConsolePrint("t%d n%05d %s\n", t, n, "payload-of-the-line");
      ++done;
    });
  }
  // Painting goes on while the workers print. Joining them first would leave nothing for the
  // repaints to overlap with.
  while (done < kThreads) {
    QCoreApplication::processEvents();
    console.GetHwnd()->repaint();
  }
  for (std::thread& w : workers) w.join();
  Settle();
  const std::vector<std::string> lines = console.Lines();
  ASSERT_EQ(lines.size(), 81u);
  // Eight threads give one digit and the numbers 0 to 9999 always fill five, so a line that fails
  // to match was torn or mixed with another thread's.
  const std::regex whole("t[0-7] n[0-9]{5} payload-of-the-line");
  for (int i = 0; i < 80; ++i) EXPECT_TRUE(std::regex_match(lines[i], whole)) << lines[i];
  EXPECT_EQ(lines[80], "");
}

TEST(DebugOutputWindow, PrintsBoundedLinesAndSelectsTheNewest) {
  DebugOutputWindow& window = GetDebugOutputWindow();
  // The count of 2 further down also proves that this print left no item.
  window.Print("closed %d", 1);  // nothing while closed
  ASSERT_NE(window.Open(), nullptr);
  auto* list = qobject_cast<QListWidget*>(window.GetControl(DebugOutputWindow::kList));
  ASSERT_NE(list, nullptr);
  window.Print("first %d", 1);
  window.Print("%s", std::string(1000, 'z').c_str());
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text().toStdString(), "first 1");
  EXPECT_EQ(list->item(1)->text().size(), DebugOutputWindow::kLineLength);
  EXPECT_EQ(list->currentRow(), 1);

  // An arbitrary new size, so that the list can match the client area only if Resized ran.
  window.GetHwnd()->resize(333, 222);
  Settle();
  EXPECT_EQ(list->geometry(), QRect(0, 0, window.Width(), window.Height()));
  CloseDebugOutputWindow();
  EXPECT_FALSE(window.IsOpen());
}

}  // namespace console_window_test
}  // namespace
}  // namespace vorlan
