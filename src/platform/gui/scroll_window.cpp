/*
 * Turns scroll codes into moves of the drawing origin and keeps the bars in step with the content
 * size. UpdateScrollBars has GetScrollLayout fill the steps and sizes, and Scroll later reads them
 * from the members, so a content change must go through UpdateScrollBars before scrolling follows
 * it. Both axes share Scroll, which repaints only when the offset changes.
 */
#include "platform/gui/scroll_window.h"

#include <algorithm>

#include "platform/gui/window_messages.h"

namespace vorlan {
namespace {

constexpr int32_t kDefaultLineStep = 16;
constexpr int32_t kDefaultContentSize = 200;

// Where the origin must stand so that the content's end is not left behind
// the window's; never above 0.
int32_t KeepContent(int32_t origin, int32_t content, int32_t extent) {
  // The sum is taken in 64 bits so that it cannot overflow. With origin -50, content 200 and
  // extent 180 the content would end at 150, so the origin becomes 180 - 200 = -20.
  if (int64_t(origin) + content >= extent) return origin;
  return int32_t(std::min<int64_t>(int64_t(extent) - content, 0));
}

}  // namespace

void ScrollWindow::GetScrollLayout() {
  lineStepX_ = lineStepY_ = kDefaultLineStep;
  virtualWidth_ = virtualHeight_ = kDefaultContentSize;
}

void ScrollWindow::UpdateScrollBars() {
  GetScrollLayout();
  // The second pass sees the client size after a bar appeared or vanished.
  for (int pass = 0; pass < 2; ++pass) {
    const int32_t verticalMax = virtualHeight_ > Height() ? virtualHeight_ : 0;
    const int32_t horizontalMax = virtualWidth_ > Width() ? virtualWidth_ : 0;
    SetVScrollRange(0, verticalMax);
    if (verticalMax) SetVScrollPage(Height());
    SetHScrollRange(0, horizontalMax);
    if (horizontalMax) SetHScrollPage(Width());
  }
  int32_t x, y;
  GetOrigin(&x, &y);
  const int32_t keptX = KeepContent(x, virtualWidth_, Width());
  const int32_t keptY = KeepContent(y, virtualHeight_, Height());
  if (keptX != x || keptY != y) SetOrigin(keptX, keptY);
}

int32_t ScrollWindow::InitValues() {
  UpdateScrollBars();
  int32_t x, y;
  // Read after UpdateScrollBars, which may have moved the origin.
  GetOrigin(&x, &y);
  SetVScrollPos(-y);
  SetHScrollPos(-x);
  return 1;
}

int32_t ScrollWindow::Resized() {
  UpdateScrollBars();
  HandlerWindow::Resized();
  return 1;
}

void ScrollWindow::VScroll(int32_t code, int32_t position) { Scroll(true, code, position); }

void ScrollWindow::HScroll(int32_t code, int32_t position) { Scroll(false, code, position); }

void ScrollWindow::Scroll(bool vertical, int32_t code, int32_t position) {
  int32_t originX, originY;
  GetOrigin(&originX, &originY);
  // Widened before negating, since the negated INT32_MIN does not fit 32 bits.
  const int64_t old = -int64_t(vertical ? originY : originX);
  const int64_t step = vertical ? lineStepY_ : lineStepX_;
  const int32_t extent = vertical ? Height() : Width();
  const int32_t content = vertical ? virtualHeight_ : virtualWidth_;
  // A window smaller than one step (or a step of 0) pages by its size.
  int64_t page = step > 0 ? step * (extent / step) : 0;
  if (page == 0) page = extent;
  int64_t offset = old;
  switch (code) {
    case SCROLL_LINEUP: offset -= step; break;
    case SCROLL_LINEDOWN: offset += step; break;
    case SCROLL_PAGEUP: offset -= page; break;
    case SCROLL_PAGEDOWN: offset += page; break;
    case SCROLL_THUMBPOSITION:
    case SCROLL_THUMBTRACK: offset = position; break;
    default: return;
  }
  // The inner max keeps the upper limit from falling below 0 when the content is smaller than the
  // window; std::clamp needs ordered limits. Content 200 in an extent of 150 allows offsets 0..50.
  offset = std::clamp<int64_t>(offset, 0, std::max<int64_t>(0, int64_t(content) - extent));
  if (offset == old) return;
  if (vertical) {
    SetVScrollPos(int32_t(offset));
    SetOrigin(originX, -int32_t(offset));
  } else {
    SetHScrollPos(int32_t(offset));
    SetOrigin(-int32_t(offset), originY);
  }
  Invalidate();
}

}  // namespace vorlan
