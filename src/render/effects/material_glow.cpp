// The glow of glowing materials: every run of glowing pixels is spread over an
// ellipse of its radius, kept as running sums (an add where a span starts, a
// subtract behind its end) in a ring of 2R + 1 rows.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/render_image.h"
#include "platform/gui/dialog_window.h"
#include "render/effects/post_effects.h"
#include "render/render_params.h"
#include "render/render_progress.h"

namespace vorlan {
namespace {

constexpr int32_t kFilteringText = 6075;

// A real into a long; what is not a number counts as 0.
int32_t Truncate(double value) {
  if (!(value == value)) return 0;
  return int32_t(std::clamp(value, -2147483647.0, 2147483647.0));
}

struct GlowRun {
  int32_t first = 0, last = 0;  // region columns
  int32_t radius = 0;           // rows, rv
  double scale = 0.0;
  const GlowTableEntry* entry = nullptr;
};

// Ring entries add with wrap-around: only their running sums need to fit.
void Add(int32_t* entry, int32_t value) { *entry = int32_t(uint32_t(*entry) + uint32_t(value)); }

class GlowSpreader {
 public:
  explicit GlowSpreader(PostEffectRecord* record) : r_(*record), width_(record->Width()) {}

  // Spreads the glowing runs of row e into the ring.
  void SpreadRow(int32_t e) {
    const int32_t y = e;
    uint8_t pixel[4], next[4];
    int32_t x = r_.x1;
    while (x <= r_.x2) {
      r_.glowImage->GetPixelBytes(x, y, pixel);
      if (pixel[1] == 0 || pixel[1] >= r_.glowTable->count) {
        ++x;
        continue;
      }
      GlowRun run;
      run.first = x - r_.x1;
      int32_t end = x;
      while (end < r_.x2) {
        r_.glowImage->GetPixelBytes(end + 1, y, next);
        if (next[1] != pixel[1] || next[2] != pixel[2] || next[3] != pixel[3]) break;
        ++end;
      }
      run.last = end - r_.x1;
      run.entry = &r_.glowTable->entries[pixel[1]];
      const int32_t radius = pixel[2];
      run.radius = Truncate(double(radius) * r_.aspect);
      const double b = run.entry->b;
      const double c = radius != 0 && run.radius != 0 ? b * 4096.0 / (4.0 * radius * run.radius) : b * 1024.0;
      run.scale = c * pixel[3] / 256.0 * (r_.fields != 0 ? 2.0 : 1.0);
      Spread(run, e);
      x = end + 1;
    }
  }

  // Adds row b's sums into the picture and clears its ring row.
  void EmitRow(int32_t b) {
    int32_t* row = RingRow(b);
    // Running sums wrap like the ring entries; the true sums fit a long.
    uint32_t sum[3] = {};
    bool written = false;
    uint8_t glow[4];
    for (int32_t i = 0; i < width_; ++i) {
      for (int32_t k = 0; k < 3; ++k) sum[k] += uint32_t(row[3 * i + k]);
      if (sum[0] == 0 && sum[1] == 0 && sum[2] == 0) continue;
      const int32_t x = r_.x1 + i;
      r_.glowImage->GetPixelBytes(x, b, glow);
      const double scale = glow[0] / (255.0 * 4096.0);
      int16_t pr = 0, pg = 0, pb = 0;
      r_.picture->GetRgb(x + r_.paneLeft, b + r_.paneTop, &pr, &pg, &pb);
      const int32_t total[3] = {int32_t(sum[0]), int32_t(sum[1]), int32_t(sum[2])};
      const int32_t red = std::min(255, Truncate(total[0] * scale + pr));
      const int32_t green = std::min(255, Truncate(total[1] * scale + pg));
      const int32_t blue = std::min(255, Truncate(total[2] * scale + pb));
      r_.picture->SetPixel(x + r_.paneLeft, b + r_.paneTop, red, green, blue);
      if (r_.alphaChannel) {
        uint8_t alpha = 0;
        r_.picture->GetChannelPixel(r_.alphaChannel, x, b, &alpha);
        const double added = (double(total[0]) + total[1] + total[2]) * scale * 0.333333;
        r_.picture->SetChannelPixel(r_.alphaChannel, x, b, std::min(255, Truncate(added) + alpha));
      }
      written = true;
    }
    std::memset(row, 0, size_t(width_) * 3 * sizeof(int32_t));
    if (written) SendRedrawPart(r_.window, b + r_.paneTop);
  }

 private:
  int32_t* RingRow(int32_t row) const {
    return r_.ring + int64_t(row % r_.ringRows) * width_ * 3;
  }

  void Spread(const GlowRun& run, int32_t e) {
    // The contribution of each pixel of the run, by colour channel.
    int32_t* add = r_.rowSums;
    for (int32_t i = run.first; i <= run.last; ++i) {
      uint8_t colour[3] = {run.entry->red, run.entry->green, run.entry->blue};
      if (!run.entry->useGlowColour) {
        int16_t pr = 0, pg = 0, pb = 0;
        r_.picture->GetRgb(r_.x1 + i + r_.paneLeft, e + r_.paneTop, &pr, &pg, &pb);
        colour[0] = uint8_t(pr);
        colour[1] = uint8_t(pg);
        colour[2] = uint8_t(pb);
      }
      for (int32_t k = 0; k < 3; ++k) add[3 * i + k] = Truncate(colour[k] * run.scale);
    }
    const int32_t top = std::max(e - run.radius, r_.firstRow);
    const int32_t bottom = std::min(e + run.radius, r_.lastRow);
    for (int32_t g = FirstLineOfField(r_.fields, top); g <= bottom; g += r_.rowStep) {
      const double across = double(run.radius) * run.radius - double(g - e) * (g - e);
      if (across < 0.0) continue;
      const int32_t q = Truncate(std::sqrt(across) / r_.aspect);
      int32_t* row = RingRow(g);
      for (int32_t i = run.first; i <= run.last; ++i) {
        const int32_t start = std::max(i - q, 0);
        const int64_t stop = int64_t(i) + q + 1;
        for (int32_t k = 0; k < 3; ++k) {
          Add(&row[3 * start + k], add[3 * i + k]);
          if (stop < width_) Add(&row[3 * stop + k], -add[3 * i + k]);
        }
      }
    }
  }

  PostEffectRecord& r_;
  int32_t width_;
};

}  // namespace

void RenderMaterialGlow(PostEffectRecord* record, DialogWindow*) {
  if (record->progress) record->progress->SetStatus(kFilteringText, nullptr);
  GlowSpreader spreader(record);
  const int32_t radius = record->glowRadius;
  const double total = std::max(record->lastRow + radius, 1);
  for (int32_t e = record->firstRow; e <= record->lastRow + radius; e += record->rowStep) {
    if (record->Stopped()) break;
    if (e <= record->lastRow) spreader.SpreadRow(e);
    const int32_t b = e - radius;
    if (b >= record->firstRow) spreader.EmitRow(b);
    if (record->progress) record->progress->SetPercent(e / total);
  }
}

}  // namespace vorlan
