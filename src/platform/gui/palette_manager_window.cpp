/*
 * Lists the icons that belong to the owner window's template, one row each, and starts a drag with
 * the icon of the row under the mouse. InitValues builds the list and measures its texts; the
 * scroll layout, the drawing and the drag lookup all read that result. Each row is kIconSize high,
 * which turns a row into a position and back.
 */
#include "platform/gui/palette_manager_window.h"

#include <algorithm>
#include <cstdint>

#include "platform/gui/icon_palettes.h"

namespace vorlan {
namespace {

constexpr int32_t kOpenWidth = 300, kOpenHeight = 200;

}  // namespace

QWidget* PaletteManagerWindow::OpenWithParent(DialogWindow* owner) {
  if (!palettes_ || !owner) return nullptr;
  // Has to be set before InitValues runs, which picks the icons by it.
  ownerTemplate_ = owner->GetTemplate();
  if (!ScrollWindow::OpenWithParent(owner)) return nullptr;
  UpdateScrollBars();
  Move(0, 0, kOpenWidth, kOpenHeight);
  Show(true);
  return GetHwnd();
}

int32_t PaletteManagerWindow::GetTemplate() {
  return kTemplate;
}

int32_t PaletteManagerWindow::InitValues() {
  // Starts from nothing, so that a second run does not add to the old list.
  count_ = widestText_ = highestText_ = 0;
  if (palettes_) {
    // The second condition keeps listed_ from overflowing; icons beyond kMaxPaletteIcons are left
    // out.
    for (int32_t icon = 0; icon < palettes_->GetIconCount() && count_ < kMaxPaletteIcons; ++icon) {
      // A negative result leaves the icon out of this owner's list.
      if (palettes_->GetIconOwner(icon, ownerTemplate_) < 0) continue;
      listed_[count_++] = icon;
      int32_t w, h;
      TextExtent(palettes_->GetIconText(icon), &w, &h);
      widestText_ = std::max(widestText_, w);
      highestText_ = std::max(highestText_, h);
    }
  }
  return ScrollWindow::InitValues();
}

void PaletteManagerWindow::GetScrollLayout() {
  lineStepX_ = lineStepY_ = IconPalettes::kIconSize;
  virtualHeight_ = count_ * IconPalettes::kIconSize;
  // Icon, a gap of half the text height, then the widest text; Redraw places its texts by the same
  // sum.
  virtualWidth_ = widestText_ + highestText_ / 2 + IconPalettes::kIconSize;
}

void PaletteManagerWindow::Redraw() {
  if (!palettes_) return;
  BeginOffscreen();
  SetBackColorIndex(3);
  SetTextColorIndex(1);
  const int32_t size = IconPalettes::kIconSize;
  const int32_t textX = size + highestText_ / 2;
  for (int32_t row = 0; row < count_; ++row) {
    const int32_t top = row * size;
    palettes_->DrawIcon(listed_[row], this, 0, top, false);
    // Half of the height left over goes above the text, which centres it in its row.
    DrawTextFitted(textX, top + (size - highestText_) / 2, palettes_->GetIconText(listed_[row]),
                   textX, top, textX + widestText_, top + size, true);
  }
  BlitOffscreen();
  EndOffscreen();
}

int32_t PaletteManagerWindow::DragStart(int32_t x, int32_t y, int32_t* type, void** data) {
  int32_t originX, originY;
  GetOrigin(&originX, &originY);
  const int64_t contentY = int64_t(y) - originY;
  // Tested before the division, which rounds towards zero and would turn a point just above the
  // list into row 0. There is no limit on the right: a point past the text still picks its row.
  if (x < 0 || contentY < 0) return 0;
  const int64_t row = contentY / IconPalettes::kIconSize;
  if (row >= count_) return 0;
  *type = kIconDragType;
  *data = reinterpret_cast<void*>(intptr_t(listed_[row]));
  // The data is the icon's index itself cast to a pointer, so nothing is allocated and nothing
  // must be freed.
  return 1;
}

int32_t PaletteManagerWindow::PaletteChanged() {
  return palettes_ ? palettes_->Strip()->RealizePalette(this) : 0;
}

}  // namespace vorlan
