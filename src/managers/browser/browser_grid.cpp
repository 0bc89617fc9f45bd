/*
 * Places entries in equal cells, row by row, and converts both ways between an entry's index and
 * its position in the content.
 */
#include "managers/browser/browser_grid.h"

namespace vorlan {

BrowserGrid BrowserGrid::For(int32_t clientWidth, int32_t thumbWidth, int32_t thumbHeight, int32_t count) {
  BrowserGrid grid;
  grid.stepX = thumbWidth + 20;
  grid.stepY = thumbHeight + 38;
  grid.frameWidth = thumbWidth + kFrameExtraX;
  grid.frameHeight = thumbHeight + kFrameExtraY;
  grid.columns = clientWidth / grid.stepX;
  if (grid.columns < 1) grid.columns = 1;
  grid.contentWidth = clientWidth;
  // Rounds up to whole rows: 7 entries in 3 columns give (7 + 2) / 3 = 3 rows.
  grid.contentHeight = (count + grid.columns - 1) / grid.columns * grid.stepY;
  return grid;
}

void BrowserGrid::CellOrigin(int32_t index, int32_t* x, int32_t* y) const {
  *x = index % columns * stepX;
  *y = index / columns * stepY;
}

int32_t BrowserGrid::IndexAt(int32_t x, int32_t y, int32_t count) const {
  if (x < 0 || y < 0 || stepX <= 0 || stepY <= 0) return -1;
  const int32_t column = x / stepX;
  // Points in the gap right of or below a frame hit no entry.
  if (column >= columns || x % stepX >= frameWidth || y % stepY >= frameHeight) return -1;
  const int32_t index = y / stepY * columns + column;
  return index < count ? index : -1;
}

}  // namespace vorlan
