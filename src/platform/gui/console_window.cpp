/*
 * Stores printed text as lines and paints them into a scrolled window. Append runs on the printing
 * thread: under the global lock it adds the text, raises newLine_ when the list reports a new
 * line, and asks for a redraw if open_ is set. Redraw takes newLine_, scrolls to the end if it was
 * raised, and draws the lines in view. open_ repeats the result of IsOpen(), so that Append need
 * not ask the window.
 */
#include "platform/gui/console_window.h"

#include <algorithm>
#include <climits>

#include "platform/os/thread.h"

namespace vorlan {
namespace {

constexpr char kMeasureText[] = "The Quick Brown Fox jumps Over the Lazy Dog";

}  // namespace

ConsoleWindow::ConsoleWindow() : ScrollWindow(kTemplate) {
  SetConsole(this);
}

ConsoleWindow::~ConsoleWindow() {
  {
    GlobalLockGuard guard;
    open_ = false;
    // Only the console that is registered stops being it.
    Console* registered = SetConsole(nullptr);
    if (registered != this) SetConsole(registered);
  }
  Close();
  GlobalLockGuard guard;
  lines_.Free();
}

int32_t ConsoleWindow::GetTemplate() {
  return kTemplate;
}

int32_t ConsoleWindow::CanClose() {
  return 1;
}

int32_t ConsoleWindow::Translate(int32_t message, int32_t first, int32_t second) {
  const int32_t handled = ScrollWindow::Translate(message, first, second);
  open_ = IsOpen();
  return handled;
}

void ConsoleWindow::Close() {
  ScrollWindow::Close();
  open_ = IsOpen();
}

int32_t ConsoleWindow::InitValues() {
  ScrollWindow::InitValues();
  GlobalLockGuard guard;
  if (!lines_.Allocate()) return 0;
  open_ = true;
  // Makes the first Redraw after opening scroll to the end, even if nothing new was printed.
  newLine_ = true;
  return 1;
}

void ConsoleWindow::Append(const char* text) {
  GlobalLockGuard guard;
  if (!text || !*text) return;
  // The lines are kept while the window is closed (start-up messages, a
  // plug-in's compile errors), so that opening it shows them.
  if (!lines_.Allocate()) return;
  if (lines_.Append(text)) newLine_ = true;
  if (open_) SendRedraw(this);
}

void ConsoleWindow::GetScrollLayout() {
  GlobalLockGuard guard;
  int32_t lineHeight;
  TextExtent(kMeasureText, nullptr, &lineHeight);
  lineStepX_ = lineStepY_ = lineHeight;
  int64_t widest = 0, total = 0;
  for (ConsoleLine* line = lines_.First(); line; line = line->next) {
    // A negative width marks a line not measured yet.
    if (line->width < 0) TextExtent(line->text, &line->width, &line->height);
    if (line->width > widest) widest = line->width;
    total += line->height;
  }
  virtualWidth_ = widest ? int32_t(widest) : lineHeight;
  virtualHeight_ = total ? int32_t(std::min<int64_t>(total, INT32_MAX)) : lineHeight;
}

void ConsoleWindow::FollowNewLines() {
  GetScrollLayout();
  const int32_t overflow = virtualHeight_ - Height();
  if (overflow > 0) {
    int32_t x, y;
    GetOrigin(&x, &y);
    // The origin is minus the scrolled distance: content 1053 high in a window of 400 gives y =
    // -653.
    SetOrigin(x, -overflow);
  }
  // Brings the bars to the new content and position.
  ScrollWindow::InitValues();
}

void ConsoleWindow::Redraw() {
  if (!IsOpen()) return;
  GlobalLockGuard guard;
  // Clearing the flag here leaves the user free to scroll back until the next new line.
  if (newLine_.exchange(false)) FollowNewLines();
  GetScrollLayout();
  GetOrigin(&savedOriginX_, &savedOriginY_);
  BeginOffscreen();
  SetClip(0, 0, 0, 0);
  SetBackColorIndex(3);
  SetTextColorIndex(1);
  // With origin -100, step 13 and height 200 the limits are 87 and 300, so a line at 88 still
  // shows its last pixel row.
  const int64_t above = -int64_t(savedOriginY_) - lineStepY_;
  const int64_t below = int64_t(Height()) - savedOriginY_;
  int64_t y = 0;
  int32_t n = 0;
  for (ConsoleLine* line = lines_.First(); line && n <= lines_.Current(); line = line->next, ++n) {
    if (y > above && y < below) DrawText(0, int32_t(y), line->text);
    y += line->height;
  }
  BlitOffscreen();
  EndOffscreen();
}

}  // namespace vorlan
