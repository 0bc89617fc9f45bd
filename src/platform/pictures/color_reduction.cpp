/*
 * Turns a 24-bit picture into an 8-bit one by way of a single table of colour cells. ReduceColors
 * first counts the pixels of each cell, then lets one of three methods fill the palette, two of
 * them from those counts. MapCells next overwrites the counts with palette indices, so the palette
 * has to be finished before it runs. Convert finally looks each pixel up in the same table and,
 * when asked to, passes the rounding error on to neighbours not yet visited.
 */
#include "platform/pictures/color_reduction.h"

#include <algorithm>

#include "platform/bitmaps/dib.h"
#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"
#include "platform/pictures/dib_utilities.h"

namespace vorlan {

namespace {

constexpr int32_t kCellsPerAxis = 32;

// Bounds are inclusive cell coordinates, so low equal to high on an axis means one slice, not an
// empty box.
struct Box {
  int32_t low[3];   // red, green, blue
  int32_t high[3];
};

int32_t CellOf(const int32_t c[3]) { return c[0] << 10 | c[1] << 5 | c[2]; }

void AppendEntry(uint8_t* palette, int32_t* used, int32_t capacity, int32_t red, int32_t green,
                 int32_t blue) {
  // A full palette drops further colours silently; this check is what keeps all writes within
  // capacity.
  if (*used >= capacity) return;
  uint8_t* entry = palette + 4 * *used;
  entry[0] = uint8_t(blue);
  entry[1] = uint8_t(green);
  entry[2] = uint8_t(red);
  entry[3] = 0;
  ++*used;
}

// The cell's lower corner serves as its colour: coordinate 31 becomes 248, so a palette built from
// cells has no component of 255.
void AppendCell(uint8_t* palette, int32_t* used, int32_t capacity, int32_t cell) {
  AppendEntry(palette, used, capacity, (cell >> 10) << 3, ((cell >> 5) & 31) << 3,
              (cell & 31) << 3);
}

// Sum of the counters of the box's cells whose coordinate on axis is slice.
int64_t SliceCount(const int32_t* histogram, const Box& box, int32_t axis, int32_t slice) {
  Box cut = box;
  cut.low[axis] = cut.high[axis] = slice;
  int64_t sum = 0;
  int32_t c[3];
  for (c[0] = cut.low[0]; c[0] <= cut.high[0]; ++c[0])
    for (c[1] = cut.low[1]; c[1] <= cut.high[1]; ++c[1])
      for (c[2] = cut.low[2]; c[2] <= cut.high[2]; ++c[2]) sum += histogram[CellOf(c)];
  return sum;
}

// Averages in cell units, weighted by the counters, and rounds down before scaling: one pixel each
// at coordinates 3 and 4 gives 7 / 2 = 3, hence 24. count is the divisor, so it must be the box's
// pixel total and not zero.
void AppendMean(const int32_t* histogram, const Box& box, int64_t count, uint8_t* palette,
                int32_t* used, int32_t capacity) {
  int64_t sum[3] = {};
  int32_t c[3];
  for (c[0] = box.low[0]; c[0] <= box.high[0]; ++c[0])
    for (c[1] = box.low[1]; c[1] <= box.high[1]; ++c[1])
      for (c[2] = box.low[2]; c[2] <= box.high[2]; ++c[2]) {
        const int64_t n = histogram[CellOf(c)];
        for (int32_t axis = 0; axis < 3; ++axis) sum[axis] += n * c[axis];
      }
  AppendEntry(palette, used, capacity, int32_t(sum[0] / count) << 3, int32_t(sum[1] / count) << 3,
              int32_t(sum[2] / count) << 3);
}

// Recurses into the lower part of the box and loops on with the upper part. Each cut shrinks both
// parts, so the process ends at single cells if n does not run out first. count must equal the sum
// of the box's counters; a part without pixels adds no entry.
void CutBox(const int32_t* histogram, uint8_t* palette, int32_t* used, int32_t capacity, Box box,
            int32_t n, int64_t count) {
  while (count > 0) {
    const int32_t extent[3] = {box.high[0] - box.low[0], box.high[1] - box.low[1],
                               box.high[2] - box.low[2]};
    if (extent[0] == 0 && extent[1] == 0 && extent[2] == 0) {
      const int32_t cell = CellOf(box.low);
      if (histogram[cell] != 0) AppendCell(palette, used, capacity, cell);
      return;
    }
    if (n <= 1 || count == 1) {
      AppendMean(histogram, box, count, palette, used, capacity);
      return;
    }
    // Both parts get the halved n, which keeps the total within the limit: 5 allows 2 + 2.
    n /= 2;
    int32_t axis = 0;
    // The longest axis is cut; on equal extents red goes before green and green before blue.
    if (extent[2] > extent[1] && extent[2] > extent[0]) {
      axis = 2;
    } else if (extent[1] > extent[0]) {
      axis = 1;
    }
    // Slices from the low end until half the pixels are taken.
    int64_t sum = 0;
    int64_t before = 0;
    int32_t slice = box.low[axis];
    for (;; ++slice) {
      before = sum;
      sum += SliceCount(histogram, box, axis, slice);
      if (sum >= count / 2 || slice == box.high[axis]) break;
    }
    Box first = box;
    // Slices holding 9 and 1 pixels stop at the first, which becomes the lower box. With 1, 0 and
    // 9 the half of 5 is reached only in the last slice, so the lower box takes the first two
    // slices and 1 pixel. The cut axis has at least two slices, so neither box is empty of cells.
    if (slice != box.high[axis]) {
      first.high[axis] = slice;
      box.low[axis] = slice + 1;
    } else {
      // The half ended in the last slice: the slices before it form one box.
      first.high[axis] = slice - 1;
      box.low[axis] = slice;
      sum = before;
    }
    CutBox(histogram, palette, used, capacity, first, n, sum);
    count -= sum;
  }
}

// Red steps fastest through 8 levels, then green through 8, then blue through 4, which makes 256
// combinations. Entry 10 is red 64, green 32, blue 0. The last entry is replaced by white, so n
// must be at least 1.
void ChooseStandard(uint8_t* palette, int32_t n) {
  int32_t used = 0;
  for (int32_t i = 0; i < n; ++i) {
    AppendEntry(palette, &used, n, (i % 8) * 32, ((i / 8) % 8) * 32, ((i / 64) % 4) * 64);
  }
  uint8_t* last = palette + 4 * (n - 1);
  last[0] = last[1] = last[2] = 255;
}

void ChoosePopular(int32_t* histogram, uint8_t* palette, int32_t n) {
  int32_t used = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t cell = int32_t(std::max_element(histogram, histogram + kHistogramCells) - histogram);
    // Takes the cell out of the lead but keeps it non-zero, because MapCells may skip cells that
    // hold 0.
    histogram[cell] = 1;
    AppendCell(palette, &used, n, cell);
  }
}

// Nearest entry by the sum of squared differences, lowest index on ties.
int32_t NearestEntry(const uint8_t* palette, int32_t n, int32_t red, int32_t green, int32_t blue) {
  int32_t best = 0;
  int32_t bestDistance = INT32_MAX;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* entry = palette + 4 * i;
    const int32_t dr = red - entry[2], dg = green - entry[1], db = blue - entry[0];
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

// Replaces each counter by a palette index in place. Cells without pixels can be skipped only if
// the pixels stay as counted; diffusion moves colours into cells that were empty, so it needs
// everyCell.
void MapCells(int32_t* histogram, const uint8_t* palette, int32_t n, bool everyCell) {
  for (int32_t cell = 0; cell < kHistogramCells; ++cell) {
    if (!everyCell && histogram[cell] == 0) continue;
    histogram[cell] = NearestEntry(palette, n, (cell >> 10) << 3, ((cell >> 5) & 31) << 3,
                                   (cell & 31) << 3);
  }
}

void Spread(uint8_t* pixel, const int32_t error[3], int32_t numerator) {
  for (int32_t k = 0; k < 3; ++k) {
    // The share is cut towards zero and the sum held to a byte: 250 with error 40 and numerator 3
    // gives 250 + 15, stored as 255.
    pixel[k] = uint8_t(std::clamp(pixel[k] + error[k] * numerator / 8, 0, 255));
  }
}

// Rows in stored order; with diffusion source is the private copy and changes.
void Convert(uint8_t* source, uint8_t* result, const int32_t* cellIndex, const uint8_t* palette,
             bool diffuse) {
  const int32_t width = DibWidth(source);
  const int32_t height = DibHeight(source);
  const int32_t sourceRow = DibRowSize(source);
  const int32_t resultRow = DibRowSize(result);
  uint8_t* in = DibPixelData(source);
  uint8_t* out = DibPixelData(result);
  if (width <= 0) return;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = in + int64_t(y) * sourceRow;
    uint8_t* next = row + sourceRow;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* pixel = row + 3 * x;  // blue, green, red
      const int32_t index = cellIndex[HistogramCell(pixel[2], pixel[1], pixel[0])];
      out[int64_t(y) * resultRow + x] = uint8_t(index);
      if (!diffuse) continue;
      const uint8_t* entry = palette + 4 * index;
      // Taken from the full 8-bit values, in the blue, green, red order shared by pixels and
      // entries. A pixel may already carry error from earlier neighbours.
      const int32_t error[3] = {pixel[0] - entry[0], pixel[1] - entry[1], pixel[2] - entry[2]};
      if (error[0] == 0 && error[1] == 0 && error[2] == 0) continue;
      const bool lastColumn = x == width - 1;
      const bool lastRow = y == height - 1;
      // The right and next-row neighbours get 3/8 each and the diagonal one 2/8. Shares that would
      // fall outside the picture are dropped.
      if (!lastColumn) Spread(pixel + 3, error, 3);
      if (!lastRow) Spread(next + 3 * x, error, 3);
      if (!lastRow && !lastColumn) Spread(next + 3 * x + 3, error, 2);
    }
  }
}

}  // namespace

void MedianCut(const int32_t* histogram, uint8_t* palette, int32_t* used, int32_t capacity,
               int32_t r0, int32_t r1, int32_t g0, int32_t g1, int32_t b0, int32_t b1,
               int32_t n, int64_t count) {
  const Box box = {{r0, g0, b0}, {r1, g1, b1}};
  for (int32_t axis = 0; axis < 3; ++axis) {
    // A reversed box or one outside the cube adds nothing; passing it on would index beyond the
    // histogram.
    if (box.low[axis] < 0 || box.high[axis] >= kCellsPerAxis || box.low[axis] > box.high[axis]) {
      return;
    }
  }
  CutBox(histogram, palette, used, capacity, box, n, count);
}

uint8_t* ReduceColors(const uint8_t* dib, int32_t colors, int32_t options) {
  if (!dib || DibBitCount(dib) != 24 || DibTotalSize(dib) <= 0 || colors < 1 || colors > 256) {
    return nullptr;
  }
  const bool diffuse = (options & REDUCE_ERROR_DIFFUSION) != 0;
  // Diffusion changes the pixels it walks, so it works on a copy.
  uint8_t* copy = diffuse ? DibCopy(dib) : nullptr;
  if (diffuse && !copy) return nullptr;
  // The cast is sound because the source is written only when diffusing, and then it is the copy.
  uint8_t* source = copy ? copy : const_cast<uint8_t*>(dib);
  auto* histogram = static_cast<int32_t*>(PictureAlloc(kHistogramCells * int32_t(sizeof(int32_t))));
  const int32_t width = DibWidth(dib);
  const int32_t height = DibHeight(dib);
  uint8_t* result = histogram ? DibCreate(width, height, 8, colors) : nullptr;
  if (!result) {
    MemFreePtr(&histogram);
    MemFreePtr(&copy);
    return nullptr;
  }
  DebugTrace("Colours to 15 bits..");
  const int32_t sourceRow = DibRowSize(source);
  const uint8_t* in = DibPixelData(source);
  // Rows of no pixels are not walked, however many a header claims.
  const int32_t rows = width > 0 ? height : 0;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* pixel = in + int64_t(y) * sourceRow;
    for (int32_t x = 0; x < width; ++x, pixel += 3) ++histogram[HistogramCell(pixel[2], pixel[1], pixel[0])];
  }
  uint8_t* palette = result + kDibHeaderBytes;
  if (options & REDUCE_MEDIAN_CUT) {
    DebugTrace("Colour choice median..");
    int32_t used = 0;
    // Every pixel was counted once, so width times height is the histogram's total, as the cut
    // requires.
    MedianCut(histogram, palette, &used, colors, 0, kCellsPerAxis - 1, 0, kCellsPerAxis - 1, 0,
              kCellsPerAxis - 1, colors, int64_t(width) * height);
  } else if (options & REDUCE_STANDARD_PALETTE) {
    DebugTrace("Colour choice standard..");
    ChooseStandard(palette, colors);
  } else {
    DebugTrace("Colour choice popular..");
    ChoosePopular(histogram, palette, colors);
  }
  DebugTrace("Colour mapping..");
  MapCells(histogram, palette, colors, diffuse);
  DebugTrace("Converting the DIB..");
  Convert(source, result, histogram, palette, diffuse);
  MemFreePtr(&histogram);
  MemFreePtr(&copy);
  return result;
}

}  // namespace vorlan
