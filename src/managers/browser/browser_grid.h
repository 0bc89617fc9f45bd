#pragma once
// Where the Browser puts its cells: a grid of thumbnail cells as wide as the
// client area allows, one entry a cell in list order.
#include <cstdint>

namespace vorlan {

struct BrowserGrid {
  // The cell frame is the thumbnail with a border of 7 and the label band below.
  static constexpr int32_t kFrameExtraX = 14;
  static constexpr int32_t kFrameExtraY = 34;

  int32_t stepX = 0;
  int32_t stepY = 0;
  int32_t columns = 1;
  int32_t contentWidth = 0;
  int32_t contentHeight = 0;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;

  static BrowserGrid For(int32_t clientWidth, int32_t thumbWidth, int32_t thumbHeight, int32_t count);
  void CellOrigin(int32_t index, int32_t* x, int32_t* y) const;
  // The entry whose frame holds content point (x, y); -1 outside every frame.
  int32_t IndexAt(int32_t x, int32_t y, int32_t count) const;
};

}  // namespace vorlan
