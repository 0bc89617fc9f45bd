// The image filters Soft, Edges and Medium over three copied picture rows.
#include <algorithm>
#include <cstdlib>

#include "platform/bitmaps/bitmap.h"
#include "render/effects/post_effects.h"
#include "render/render_progress.h"

namespace vorlan {
namespace {

// Filters a region of the picture in place, reading from copies of three rows so that pixels
// already written do not feed into their neighbours. The main loop copies the row ahead, filters
// the current one and then rotates the row pointers. Colours are blended in tenths between the
// filtered value and the pixel's own, by the record's strength and rest. The caller's row buffer
// must hold nine bytes per column of the region.
constexpr int32_t kFilteringText = 6075;
enum : int32_t { kSoft = 1, kEdges = 2, kMedium = 3 };
// A Medium extreme differs from both neighbours by more than this brightness.
constexpr int32_t kExtreme = 50;

// The neighbours of one pixel; missing ones at the region's edges are the pixel itself.
struct Neighbours {
  const uint8_t *c, *u, *d, *l, *r, *ur;
};

// In the last column the upper right neighbour falls back to the pixel itself, not to the one
// above. Missing rows are not handled here; the caller passes a repeated row instead.
Neighbours At(const uint8_t* previous, const uint8_t* current, const uint8_t* next, int32_t i, int32_t width) {
  const int64_t here = 3 * int64_t(i);
  const int64_t left = i > 0 ? here - 3 : here;
  const int64_t right = i + 1 < width ? here + 3 : here;
  Neighbours n;
  n.c = current + here;
  n.u = previous + here;
  n.d = next + here;
  n.l = current + left;
  n.r = current + right;
  n.ur = i + 1 < width ? previous + right : n.c;
  return n;
}

// The weights add up to 6, so a flat area keeps its value when a + b is 10. With a = 10, b = 0, a
// centre of 120 and neighbours of 60, the sum 480 gives 80.
int32_t Soft(const Neighbours& n, int32_t k, int32_t a, int32_t b) {
  return (a * (n.ur[k] + 2 * n.c[k] + n.l[k] + n.u[k] + n.d[k]) / 6 + b * n.c[k]) / 10;
}

// Five times the centre less four neighbours leaves flat areas alone and widens differences: with
// a = 10, b = 0, centre 100 and neighbours 90 the result is 140. It can leave the byte range
// either way, hence the clamp.
int32_t Edges(const Neighbours& n, int32_t k, int32_t a, int32_t b) {
  return std::clamp((a * (5 * n.c[k] - n.ur[k] - n.d[k] - n.u[k] - n.l[k]) + b * n.c[k]) / 10, 0, 255);
}

// A sum from 0 to 765, not a mean, and the limit for extremes is on that scale.
int32_t Brightness(const uint8_t* p) { return p[0] + p[1] + p[2]; }

// Below both or above both, and further than the limit from each.
bool IsExtreme(int32_t centre, int32_t one, int32_t other, int32_t limit) {
  if (std::abs(one - centre) <= limit || std::abs(other - centre) <= limit) return false;
  return (centre < one && centre < other) || (centre > one && centre > other);
}

void WriteSoft(PostEffectRecord* record, const Neighbours& n, int32_t x, int32_t y) {
  record->picture->SetPixel(x + record->paneLeft, y + record->paneTop, Soft(n, 0, record->strength, record->rest),
                            Soft(n, 1, record->strength, record->rest), Soft(n, 2, record->strength, record->rest));
}

void CopyRow(PostEffectRecord* record, int32_t row, uint8_t* out) {
  for (int32_t i = 0; i < record->Width(); ++i) {
    int16_t red = 0, green = 0, blue = 0;
    record->picture->GetRgb(record->x1 + i + record->paneLeft, row + record->paneTop, &red, &green, &blue);
    out[3 * i] = uint8_t(red);
    out[3 * i + 1] = uint8_t(green);
    out[3 * i + 2] = uint8_t(blue);
  }
}

}  // namespace

void ApplyMediumFilter(PostEffectRecord* record, const uint8_t* previous, const uint8_t* current,
                       const uint8_t* next, int32_t line) {
  const int32_t width = record->Width();
  for (int32_t i = 0; i < width; ++i) {
    const Neighbours n = At(previous, current, next, i, width);
    const int32_t s = Brightness(n.c);
    if (IsExtreme(s, Brightness(n.l), Brightness(n.r), kExtreme) ||
        IsExtreme(s, Brightness(n.u), Brightness(n.d), kExtreme)) {
      WriteSoft(record, n, record->x1 + i, line);
    }
  }
}

void ApplyImageFilter(PostEffectRecord* record, int32_t type) {
  if (record->progress) record->progress->SetStatus(kFilteringText, nullptr);
  const int32_t width = record->Width();
  // A type outside the three filters leaves the picture unchanged.
  if (width <= 0 || record->lastRow < record->firstRow || type < kSoft || type > kMedium) return;
  uint8_t* rows[3] = {record->rows, record->rows + 3 * int64_t(width), record->rows + 6 * int64_t(width)};
  CopyRow(record, record->firstRow, rows[0]);
  // The first row also stands in for the missing row above it.
  CopyRow(record, record->firstRow, rows[1]);
  // Keeps the progress division valid when the last row is 0.
  const double total = std::max(record->lastRow, 1);
  for (int32_t y = record->firstRow; y <= record->lastRow; y += record->rowStep) {
    if (record->Stopped()) break;
    // Must come before row y is written, because at the end of the region the row ahead is row y
    // itself. With a step of 2 the neighbours come from the same field.
    CopyRow(record, std::min(y + record->rowStep, record->lastRow), rows[2]);
    if (type == kMedium) {
      ApplyMediumFilter(record, rows[0], rows[1], rows[2], y);
    } else {
      for (int32_t i = 0; i < width; ++i) {
        const Neighbours n = At(rows[0], rows[1], rows[2], i, width);
        const int32_t a = record->strength, b = record->rest;
        if (type == kSoft) {
          WriteSoft(record, n, record->x1 + i, y);
        } else {
          record->picture->SetPixel(record->x1 + i + record->paneLeft, y + record->paneTop, Edges(n, 0, a, b),
                                    Edges(n, 1, a, b), Edges(n, 2, a, b));
        }
      }
    }
    // Only pointers move: current becomes previous, next becomes current, and the oldest buffer is
    // free for the coming row.
    std::rotate(rows, rows + 1, rows + 3);
    if (record->progress) record->progress->SetPercent(y / total);
  }
}

}  // namespace vorlan
