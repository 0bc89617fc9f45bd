#pragma once
// A window whose content is larger than its client area, scrolled by moving
// the drawing origin: content point (x, y) is drawn at (x + origin x,
// y + origin y), so the scroll offset is the negated origin. Resizes and
// content changes (UpdateScrollBars) keep bars and origin in range.
#include <cstdint>

#include "platform/gui/handler_window.h"

namespace vorlan {

class ScrollWindow : public HandlerWindow {
 public:
  ScrollWindow() = default;
  explicit ScrollWindow(int32_t templateId) : HandlerWindow(templateId) {}

  int32_t InitValues() override;
  // Codes 0 line up, 1 line down, 2 page up, 3 page down, 4 and 5 thumb
  // position; a page is the whole line steps that fit the window.
  void HScroll(int32_t code, int32_t position) override;
  void VScroll(int32_t code, int32_t position) override;
  int32_t Resized() override;

  // Ranges and pages for the content size; an origin beyond the content's end
  // is brought back.
  virtual void UpdateScrollBars();
  // Fills the line steps and the content size: 16 x 16 steps and 200 x 200 here.
  virtual void GetScrollLayout();

 protected:
  int32_t lineStepX_ = 0;
  int32_t lineStepY_ = 0;
  // Owned by subclasses.
  int32_t spare_[5] = {};
  int32_t virtualWidth_ = 0;
  int32_t virtualHeight_ = 0;

 private:
  void Scroll(bool vertical, int32_t code, int32_t position);
};

}  // namespace vorlan
