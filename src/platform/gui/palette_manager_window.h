#pragma once
// The palette manager: every icon of the owner's commands with its name, one
// row each; icons are dragged from it into palettes.
#include <cstdint>

#include "platform/gui/scroll_window.h"

namespace vorlan {

class IconPalettes;

// The drag type of an icon; its data is the icon's index.
inline constexpr int32_t kIconDragType = 4;
// Most icons a palette or the manager holds.
inline constexpr int32_t kMaxPaletteIcons = 512;

class PaletteManagerWindow : public ScrollWindow {
 public:
  static constexpr int32_t kTemplate = 264;

  PaletteManagerWindow() : ScrollWindow(kTemplate) {}
  ~PaletteManagerWindow() override { Close(); }

  void SetPalettes(IconPalettes* palettes) { palettes_ = palettes; }

  // Opens for the owner's icons at 0, 0 with size 300 x 200.
  QWidget* OpenWithParent(DialogWindow* owner) override;
  int32_t GetTemplate() override;
  // Lists the icons and measures their texts.
  int32_t InitValues() override;
  void GetScrollLayout() override;
  void Redraw() override;
  // Type 4 with the icon of the row under the point; nothing below the list.
  int32_t DragStart(int32_t x, int32_t y, int32_t* type, void** data) override;
  int32_t PaletteChanged() override;

  int32_t ListedCount() const { return count_; }
  int32_t ListedIcon(int32_t row) const { return row >= 0 && row < count_ ? listed_[row] : -1; }

 protected:
  IconPalettes* palettes_ = nullptr;
  int32_t ownerTemplate_ = 0;
  int32_t widestText_ = 0, highestText_ = 0;
  int32_t listed_[kMaxPaletteIcons] = {};
  int32_t count_ = 0;
};

}  // namespace vorlan
