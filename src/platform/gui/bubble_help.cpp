#include "platform/gui/bubble_help.h"

#include <QCursor>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "platform/gui/window_layer.h"
#include "platform/os/display.h"
#include "platform/os/hook.h"
#include "platform/os/main_loop.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

// Only this much of a text is cut into lines.
constexpr int32_t kLookedAt = 2048;
// The box stands this far below the pointer.
constexpr int32_t kBelowPointer = 16;
constexpr int32_t kMargin = 2;
// The show loop wakes this often to look at the pointer, which may move
// where no event of ours tells it.
constexpr int kWatchMs = 50;

struct BubbleState {
  bool enabled = true;
  bool busy = false;
  bool shown = false;
  int32_t lastX = -1, lastY = -1;
  DialogWindow* lastWindow = nullptr;
};
BubbleState g_bubble;

void ReadDesktopPointer(int32_t* x, int32_t* y) {
  const QPoint p = QCursor::pos();
  *x = p.x();
  *y = p.y();
}
// Unset, the desktop pointer is read.
constinit Hook<PointerReader> g_pointerReader(&ReadDesktopPointer);

void ReadPointer(int32_t* x, int32_t* y) { g_pointerReader.Call(x, y); }

// Calls fn(start, length) for each line: control characters cut lines, and
// runs of them count as one cut.
template <typename Fn>
void ForEachLine(const char* text, Fn fn) {
  const int32_t length = int32_t(strnlen(text, kLookedAt));
  int32_t start = 0;
  while (start < length) {
    while (start < length && static_cast<unsigned char>(text[start]) < 32) ++start;
    int32_t end = start;
    while (end < length && static_cast<unsigned char>(text[end]) >= 32) ++end;
    if (end > start) fn(start, end - start);
    start = end;
  }
}

// The client point of a screen point.
void ToClient(DialogWindow* window, int32_t* x, int32_t* y) {
  int32_t left, top;
  window->GetClientRect(&left, &top, nullptr, nullptr);
  *x -= left;
  *y -= top;
}

// The window's text at the pointer now, or false when the pointer left it.
bool TextAtPointer(DialogWindow* window, char* text) {
  int32_t x, y;
  ReadPointer(&x, &y);
  if (DialogWindow::GetWindowObjectAt(x, y) != window) return false;
  ToClient(window, &x, &y);
  text[0] = 0;
  return window->BubbleText(x, y, text) != 0;
}

void ShowBubble(int32_t x, int32_t y, const char* text, DialogWindow* window) {
  BubbleHelpWindow& bubble = GetBubbleHelpWindow();
  const bool wasOpen = bubble.IsOpen();
  bubble.ShowText(x, y, text);
  if (!wasOpen) return;
  g_bubble.shown = true;
  QTimer watch;
  watch.start(kWatchMs);
  char now[BubbleHelpWindow::kTextSize];
  // The window may go during a step; only a live one is asked again.
  while (!QuitFlag && g_bubble.shown && bubble.IsOpen() && IsLiveWindow(window) &&
         window->IsOpen()) {
    if (!TextAtPointer(window, now) || std::strcmp(now, bubble.Text()) != 0) break;
    MainLoopStep();
  }
  HideBubbleHelp();
}

}  // namespace

int32_t BubbleHelpWindow::GetTemplate() {
  return kBubbleTemplate;
}

int32_t BubbleHelpWindow::Translate(int32_t, int32_t, int32_t) {
  // The box takes no input, and its own moves must not hide it.
  return 0;
}

int32_t BubbleHelpWindow::MinSize(int32_t* width, int32_t* height) {
  *width = *height = 1;
  return 1;
}

void BubbleHelpWindow::Redraw() {
  int32_t lineHeight;
  TextExtent("", nullptr, &lineHeight);
  SetOrigin(0, 0);
  SetClip(0, 0, 0, 0);
  SetPenRgb(255, 255, 0);
  Rectangle(0, 0, Width(), Height());
  SetBackColorRgb(255, 255, 0);
  SetTextColorRgb(0, 0, 0);
  int32_t y = kMargin;
  ForEachLine(text_, [&](int32_t start, int32_t length) {
    char line[kTextSize];
    std::memcpy(line, text_ + start, size_t(length));
    line[length] = 0;
    DrawText(kMargin, y, line);
    y += lineHeight;
  });
}

void BubbleHelpWindow::ShowText(int32_t x, int32_t y, const char* text) {
  x_ = x;
  y_ = y;
  StrCopyBounded(text_, text ? text : "", kTextSize);
  if (!IsOpen()) {
    if (Open()) Show(false);
    return;
  }
  int32_t widest = 0, lines = 0, lineHeight;
  TextExtent("", nullptr, &lineHeight);
  ForEachLine(text_, [&](int32_t start, int32_t length) {
    char line[kTextSize];
    std::memcpy(line, text_ + start, size_t(length));
    line[length] = 0;
    int32_t w;
    TextExtent(line, &w, nullptr);
    widest = std::max(widest, w);
    ++lines;
  });
  int32_t left, top, windowWidth, windowHeight;
  GetRect(&left, &top, &windowWidth, &windowHeight);
  const int32_t width = widest + (windowWidth - Width()) + 2 * kMargin;
  const int32_t height = lines * lineHeight + (windowHeight - Height()) + 2 * kMargin;
  int32_t desktopWidth, desktopHeight;
  GetDesktopSize(&desktopWidth, &desktopHeight);
  left = std::max(std::min(x, desktopWidth - width), 0);
  top = std::max(std::min(y + kBelowPointer, desktopHeight - height), 0);
  Move(left, top, width, height);
  Show(true);
}

BubbleHelpWindow& GetBubbleHelpWindow() {
  static BubbleHelpWindow window;
  return window;
}

PointerReader SetBubblePointerReader(PointerReader reader) {
  const PointerReader old = g_pointerReader.Set(reader);
  return old ? old : ReadDesktopPointer;
}

void InitBubbleHelp() {
  g_bubble.busy = g_bubble.shown = false;
  g_bubble.lastX = g_bubble.lastY = -1;
  g_bubble.lastWindow = nullptr;
  SetBubbleHelpCheckHook(BubbleHelpCheck);
  SetHideBubbleHook(HideBubbleHelp);
  GetBubbleHelpWindow().ShowText(0, 0, nullptr);
}

void CloseBubbleHelp() {
  g_bubble.shown = false;
  GetBubbleHelpWindow().Close();
}

void HideBubbleHelp() {
  GetBubbleHelpWindow().Show(false);
  g_bubble.shown = false;
}

void EnableBubbleHelp(bool on) {
  if (!on) CloseBubbleHelp();
  g_bubble.enabled = on;
}

void BubbleHelpCheck() {
  if (!g_bubble.enabled || g_bubble.busy) return;
  g_bubble.busy = true;
  int32_t x, y;
  ReadPointer(&x, &y);
  DialogWindow* window = DialogWindow::GetWindowObjectAt(x, y);
  if (window && window == g_bubble.lastWindow && x == g_bubble.lastX && y == g_bubble.lastY) {
    char text[BubbleHelpWindow::kTextSize] = {};
    int32_t clientX = x, clientY = y;
    ToClient(window, &clientX, &clientY);
    if (window->BubbleText(clientX, clientY, text)) {
      text[BubbleHelpWindow::kTextSize - 1] = 0;
      ShowBubble(x, y, text, window);
    }
  }
  // The window may have gone while the bubble showed.
  g_bubble.lastWindow = IsLiveWindow(window) ? window : nullptr;
  g_bubble.lastX = x;
  g_bubble.lastY = y;
  g_bubble.busy = false;
}

}  // namespace vorlan
