// Window geometry and the scroll ranges of a window.
#include <algorithm>

#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/gui_thread_check.h"
#include "platform/gui/scroll_range.h"
#include "platform/gui/window_scroll_bars.h"

#include <QScrollBar>

namespace vorlan {
namespace {
enum : int32_t { kVertical = 0, kHorizontal = 1 };

// An empty range hides the bar (made only once a range is not empty), as the
// window's own bars did.
void SetBarRange(DialogWindow* window, bool vertical, bool shown, const ScrollRange& range) {
  QScrollBar* bar =
      shown ? GetWindowScrollBar(window, vertical) : FindWindowScrollBar(window, vertical);
  if (!bar) return;
  bar->setRange(range.min, range.max);
  ShowWindowScrollBar(window, vertical, shown);
}
}  // namespace

void DialogWindow::Move(int32_t x, int32_t y, int32_t width, int32_t height) {
  VORLAN_GUI_THREAD_ONLY();
  if (!handle_) return;
  // Sizes are those of the whole window, frame included, as GetRect gives them.
  const QSize frame = handle_->frameGeometry().size() - handle_->size();
  // The size first: a window that reacts to its move (a docking palette) then
  // sees its new frame at the new place.
  handle_->resize(std::max(width - frame.width(), 1), std::max(height - frame.height(), 1));
  // The resize's reaction may handle events (it waits for a drawing thread
  // with the events flowing), and one of them may have closed this window.
  if (!handle_) return;
  handle_->move(x, y);
  handle_->update();
}

void DialogWindow::GetRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  VORLAN_GUI_THREAD_ONLY();
  QRect r(0, 0, 1, 1);
  if (handle_) {
    if (handle_->isMinimized()) handle_->showNormal();
    r = handle_->frameGeometry();
  }
  if (x) *x = r.x();
  if (y) *y = r.y();
  if (width) *width = std::max(r.width(), 1);
  if (height) *height = std::max(r.height(), 1);
}

void DialogWindow::SetVScrollRange(int32_t min, int32_t max) {
  VORLAN_GUI_THREAD_ONLY();
  const ScrollRange range = MapScrollRange(min, max, Height());
  vScale_ = range.scale;
  scrollMin_[kVertical] = range.min;
  scrollMax_[kVertical] = range.max;
  SetBarRange(this, true, max > min, range);
}

void DialogWindow::SetHScrollRange(int32_t min, int32_t max) {
  VORLAN_GUI_THREAD_ONLY();
  const ScrollRange range = MapScrollRange(min, max, Width());
  hScale_ = range.scale;
  scrollMin_[kHorizontal] = range.min;
  scrollMax_[kHorizontal] = range.max;
  SetBarRange(this, false, max > min, range);
}

void DialogWindow::SetVScrollPos(int32_t position) {
  VORLAN_GUI_THREAD_ONLY();
  scrollPos_[kVertical] = ScrollBarPosition(position, vScale_);
  if (QScrollBar* bar = FindWindowScrollBar(this, true)) bar->setValue(scrollPos_[kVertical]);
}

void DialogWindow::SetHScrollPos(int32_t position) {
  VORLAN_GUI_THREAD_ONLY();
  scrollPos_[kHorizontal] = ScrollBarPosition(position, hScale_);
  if (QScrollBar* bar = FindWindowScrollBar(this, false)) bar->setValue(scrollPos_[kHorizontal]);
}

void DialogWindow::SetVScrollPage(int32_t page) {
  VORLAN_GUI_THREAD_ONLY();
  scrollPage_[kVertical] = page;
  if (QScrollBar* bar = FindWindowScrollBar(this, true)) bar->setPageStep(std::max(page, 0));
}

void DialogWindow::SetHScrollPage(int32_t page) {
  VORLAN_GUI_THREAD_ONLY();
  scrollPage_[kHorizontal] = page;
  if (QScrollBar* bar = FindWindowScrollBar(this, false)) bar->setPageStep(std::max(page, 0));
}

}  // namespace vorlan
